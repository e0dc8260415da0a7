// The solid kernel: one session per process holding bodies, geometry, attributes and
// partitions under 32-bit tags, its frustrum of file, memory and rollback callbacks, and the
// checks, booleans and tracking the bridge relies on. Every token and error code used by a
// caller is defined here once, with its meaning.
#pragma once

#include <cstddef>

#define PK_API __attribute__((visibility("default")))

extern "C" {

typedef int PK_LOGICAL_t;
typedef int PK_ERROR_code_t;
typedef int PK_ENTITY_t;  // 0 is no entity; tags rise and are never reused in a process
typedef int PK_CLASS_t;
typedef int PK_TOKEN_t;
typedef PK_ENTITY_t PK_BODY_t, PK_FACE_t, PK_EDGE_t, PK_VERTEX_t, PK_LOOP_t, PK_PART_t,
    PK_ASSEMBLY_t, PK_INSTANCE_t, PK_CURVE_t, PK_SURF_t, PK_GEOM_t, PK_LINE_t, PK_BCURVE_t,
    PK_BSURF_t, PK_ATTDEF_t, PK_ATTRIB_t, PK_PARTITION_t, PK_TOPOL_t;
typedef unsigned short PK_UCHAR_t;  // UTF-16 code unit of a wide attribute string

enum : PK_LOGICAL_t { PK_LOGICAL_false = 0, PK_LOGICAL_true = 1 };
#define PK_ENTITY_null 0

// ---- Error codes -----------------------------------------------------------------------
enum : PK_ERROR_code_t {
    PK_ERROR_no_errors = 0,
    PK_ERROR_not_a_tag = 21,            // the tag names no entity of the session
    PK_ERROR_wrong_class = 22,          // the entity is not of the class the call works on
    PK_ERROR_bad_value = 23,            // an argument is out of range or not finite
    PK_ERROR_not_in_session = 24,       // the call needs a running session
    PK_ERROR_session_running = 25,      // PK_SESSION_start while a session runs
    PK_ERROR_no_frustrum = 26,          // PK_SESSION_start without a registered frustrum
    PK_ERROR_bad_name = 27,             // attribute definition name empty or already taken
    PK_ERROR_bad_owner = 28,            // attribute definition does not allow this owner class
    PK_ERROR_bad_field = 29,            // field index or field type does not match the definition
    PK_ERROR_attrib_exists = 30,        // the owner already has an attribute of this definition
    PK_ERROR_geometry_failed = 31,      // the geometry engine refused the construction
    PK_ERROR_boolean_failed = 32,       // the boolean engine failed
    PK_ERROR_check_failed = 33,         // a check could not run
    PK_ERROR_memory_full = 901,         // no memory from the frustrum
    PK_ERROR_in_session = 932,          // rollback callbacks registered while a session runs
};

// ---- Classes ---------------------------------------------------------------------------
enum : PK_CLASS_t {
    PK_CLASS_null = 0,
    PK_CLASS_topol = 1002,
    PK_CLASS_curve = 2002,
    PK_CLASS_surf = 2003,
    PK_CLASS_line = 3001,
    PK_CLASS_circle = 3002,
    PK_CLASS_ellipse = 3003,
    PK_CLASS_icurve = 3004,  // any other engine curve
    PK_CLASS_bcurve = 3005,
    PK_CLASS_spcurve = 3006,
    PK_CLASS_fcurve = 3007,
    PK_CLASS_cpcurve = 3008,
    PK_CLASS_trcurve = 3009,
    PK_CLASS_plane = 4001,
    PK_CLASS_cyl = 4002,
    PK_CLASS_cone = 4003,
    PK_CLASS_sphere = 4004,
    PK_CLASS_torus = 4005,
    PK_CLASS_bsurf = 4006,
    PK_CLASS_blendsf = 4007,
    PK_CLASS_offset = 4008,
    PK_CLASS_swept = 4009,
    PK_CLASS_spun = 4010,
    PK_CLASS_fsurf = 4011,
    PK_CLASS_vertex = 5001,
    PK_CLASS_edge = 5002,
    PK_CLASS_loop = 5003,
    PK_CLASS_face = 5004,
    PK_CLASS_shell = 5005,
    PK_CLASS_body = 5006,
    PK_CLASS_instance = 5007,
    PK_CLASS_assembly = 5008,
    PK_CLASS_fin = 5010,
    PK_CLASS_region = 5011,
    PK_CLASS_part = 5012,
    PK_CLASS_attdef = 5101,
    PK_CLASS_attrib = 5102,
    PK_CLASS_partition = 5103,
};

// ---- Session, frustrum and memory ------------------------------------------------------
typedef void (*PK_FRU_status_f_t)(int* status);
typedef void (*PK_FRU_memory_f_t)(int* size, char** block, int* status);
typedef void (*PK_FRU_open_read_f_t)(const int* guise, const int* format, const char* name,
                                     const int* name_length, const int* skip_header, int* stream,
                                     int* status);
typedef void (*PK_FRU_open_write_f_t)(const int* guise, const int* format, const char* name,
                                      const int* name_length, const char* header,
                                      const int* header_length, int* stream, int* status);
typedef void (*PK_FRU_close_f_t)(const int* guise, const int* stream, const int* action,
                                 int* status);
typedef void (*PK_FRU_read_f_t)(const int* guise, const int* stream, const int* max_count,
                                char* buffer, int* count, int* status);
typedef void (*PK_FRU_write_f_t)(const int* guise, const int* stream, const int* count,
                                 const char* bytes, int* status);
typedef void (*PK_FRU_other_f_t)();

// The 27 entries of the frustrum, in their fixed order.
struct PK_SESSION_frustrum_t {
    PK_FRU_status_f_t session_start;      // 1: called inside PK_SESSION_start
    PK_FRU_status_f_t abort;              // 2
    PK_FRU_status_f_t session_stop;       // 3: called inside PK_SESSION_stop
    PK_FRU_memory_f_t memory_get;         // 4: PK_MEMORY_alloc and the kernel's own arrays
    PK_FRU_memory_f_t memory_return;      // 5: PK_MEMORY_free
    PK_FRU_other_f_t graphics[6];         // 6-11: graphical output
    PK_FRU_open_read_f_t open_read;       // 12
    PK_FRU_open_write_f_t open_write;     // 13
    PK_FRU_close_f_t close;               // 14
    PK_FRU_read_f_t read;                 // 15
    PK_FRU_write_f_t write;               // 16
    PK_FRU_other_f_t further[11];         // 17-27: further file and geometry entries
};
static_assert(sizeof(PK_SESSION_frustrum_t) == 27 * sizeof(void*), "the frustrum has 27 entries");

// File guises and formats the kernel passes to the file entries.
enum : int {
    PK_FRU_guise_rollback = 1, PK_FRU_guise_snapshot = 2, PK_FRU_guise_journal = 3,
    PK_FRU_guise_transmit = 4, PK_FRU_guise_unknown = 5, PK_FRU_guise_schema = 6,
    PK_FRU_guise_partition = 8, PK_FRU_guise_deltas = 9, PK_FRU_guise_debug_report = 10,
    PK_FRU_format_binary = 1, PK_FRU_format_text = 2,
    PK_FRU_close_keep = 1, PK_FRU_close_delete = 2,
};

// Rollback callbacks, in their fixed order.
struct PK_DELTA_frustrum_t {
    int (*open_for_write)(int mark, int* key);
    int (*open_for_read)(int key);
    int (*close)(int key);
    int (*write)(int key, unsigned count, const char* bytes);
    int (*read)(int key, unsigned count, char* buffer);
    int (*del)(int key);
};

struct PK_SESSION_start_o_t {
    int o_t_version;    // 1
    int journalling;    // 0: no journal file
    int check_args;     // 1: arguments are checked
    int user_field;     // 1: the size of the entity user field in ints (kept, not used)
};
#define PK_SESSION_start_o_m(o) ((o).o_t_version = 1, (o).journalling = 0, (o).check_args = 1, (o).user_field = 1)

// The error record handed to the error handler: the function name fills the first 32 bytes,
// the code follows as the ninth 32-bit word.
struct PK_ERROR_sf_t {
    char function[32];
    PK_ERROR_code_t code;
    int severity;  // 1 mild: nothing changed
    PK_ENTITY_t entity;
};
struct PK_ERROR_frustrum_t {
    int (*handler_fn)(PK_ERROR_sf_t* error);
};

PK_API PK_ERROR_code_t PK_SESSION_ask_frustrum(PK_SESSION_frustrum_t* frustrum);
PK_API PK_ERROR_code_t PK_SESSION_register_frustrum(const PK_SESSION_frustrum_t* frustrum);
// Runs frustrum entry 1 and defines the system attribute definitions "SDL/TYSA_NAME",
// "SDL/TYSA_UNAME", "SDL/TYSA_COLOUR" and "SDL/TYSA_COLOUR_2".
PK_API PK_ERROR_code_t PK_SESSION_start(const PK_SESSION_start_o_t* options);
// Deletes every entity, then runs frustrum entry 3.
PK_API PK_ERROR_code_t PK_SESSION_stop();
PK_API PK_ERROR_code_t PK_SESSION_is_running(PK_LOGICAL_t* running);
PK_API PK_ERROR_code_t PK_DELTA_register_callbacks(PK_DELTA_frustrum_t callbacks);
PK_API PK_ERROR_code_t PK_ERROR_register_callbacks(PK_ERROR_frustrum_t callbacks);
// Whether a call failed since the last ask, and its record; asking clears it.
PK_API PK_ERROR_code_t PK_ERROR_ask_last(PK_LOGICAL_t* was_error, PK_ERROR_sf_t* error);
PK_API PK_ERROR_code_t PK_MEMORY_alloc(size_t size, void** block);
PK_API PK_ERROR_code_t PK_MEMORY_free(void* block);

PK_API PK_ERROR_code_t PK_PARTITION_create_empty(PK_PARTITION_t* partition);
PK_API PK_ERROR_code_t PK_PARTITION_set_current(PK_PARTITION_t partition);
PK_API PK_ERROR_code_t PK_SESSION_ask_curr_partition(PK_PARTITION_t* partition);

// ---- Entities and attributes -----------------------------------------------------------
PK_API PK_ERROR_code_t PK_ENTITY_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_entity);
PK_API PK_ERROR_code_t PK_ENTITY_ask_class(PK_ENTITY_t entity, PK_CLASS_t* cls);
PK_API PK_ERROR_code_t PK_ENTITY_ask_first_attrib(PK_ENTITY_t entity, PK_ATTDEF_t attdef,
                                                  PK_LOGICAL_t* found, PK_ATTRIB_t* attrib);
PK_API PK_ERROR_code_t PK_ENTITY_delete_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef,
                                                int* n_deleted);
// Bodies are copied with their topology, geometry and attributes; curves and surfaces alone.
PK_API PK_ERROR_code_t PK_ENTITY_copy(PK_ENTITY_t entity, PK_ENTITY_t* copy);
PK_API PK_ERROR_code_t PK_ENTITY_delete(int n_entities, const PK_ENTITY_t* entities);

enum : int {
    PK_ATTRIB_class_01 = 5801,  // one attribute per owner, kept through splits and copies
    PK_ATTRIB_field_integer_c = 5901,
    PK_ATTRIB_field_real_c = 5902,
    PK_ATTRIB_field_string_c = 5903,
    PK_ATTRIB_field_ustring_c = 5904,
};

struct PK_ATTDEF_sf_t {
    const char* name;
    int attdef_class;            // PK_ATTRIB_class_01
    int n_owner_types;
    const PK_CLASS_t* owner_types;
    int n_fields;
    const int* field_types;      // PK_ATTRIB_field_*
};

// Called by the kernel for attributes whose definition registered them and set the flag;
// a registered event is then left to the callback.
struct PK_ATTDEF_callback_fns_t {
    void (*split_fn)(PK_ENTITY_t original, PK_ENTITY_t piece, PK_ATTRIB_t attrib);
    void (*merge_fn)(PK_ENTITY_t survivor, PK_ATTRIB_t survivor_attrib, PK_ENTITY_t other,
                     PK_ATTRIB_t other_attrib);
    void (*delete_fn)(PK_ENTITY_t owner, PK_ATTRIB_t attrib);
    void (*copy_fn)(PK_ENTITY_t original, PK_ENTITY_t copy, PK_ATTRIB_t attrib);
    void (*transmit_fn)(PK_ENTITY_t owner, PK_ATTRIB_t attrib);
    void (*receive_fn)(PK_ENTITY_t owner, PK_ATTRIB_t attrib);
};
struct PK_ATTDEF_callback_flags_t {
    PK_LOGICAL_t split_fn, merge_fn, delete_fn, copy_fn, transmit_fn, receive_fn;
};

PK_API PK_ERROR_code_t PK_ATTDEF_find(const char* name, PK_ATTDEF_t* attdef);
PK_API PK_ERROR_code_t PK_ATTDEF_create(const PK_ATTDEF_sf_t* sf, PK_ATTDEF_t* attdef);
PK_API PK_ERROR_code_t PK_ATTDEF_register_callbacks(PK_ATTDEF_t attdef,
                                                    PK_ATTDEF_callback_fns_t callbacks);
PK_API PK_ERROR_code_t PK_ATTDEF_set_callback_flags(PK_ATTDEF_t attdef,
                                                    PK_ATTDEF_callback_flags_t flags);

PK_API PK_ERROR_code_t PK_ATTRIB_create_empty(PK_ENTITY_t owner, PK_ATTDEF_t attdef,
                                              PK_ATTRIB_t* attrib);
// Strings and arrays handed out come from PK_MEMORY_alloc; a field never set reads as empty
// (null string, no values).
PK_API PK_ERROR_code_t PK_ATTRIB_set_string(PK_ATTRIB_t attrib, int field, const char* string);
PK_API PK_ERROR_code_t PK_ATTRIB_ask_string(PK_ATTRIB_t attrib, int field, char** string);
PK_API PK_ERROR_code_t PK_ATTRIB_set_ustring(PK_ATTRIB_t attrib, int field, const PK_UCHAR_t* string);
PK_API PK_ERROR_code_t PK_ATTRIB_ask_ustring(PK_ATTRIB_t attrib, int field, PK_UCHAR_t** string);
PK_API PK_ERROR_code_t PK_ATTRIB_set_doubles(PK_ATTRIB_t attrib, int field, int n, const double* values);
PK_API PK_ERROR_code_t PK_ATTRIB_ask_doubles(PK_ATTRIB_t attrib, int field, int* n, double** values);
PK_API PK_ERROR_code_t PK_ATTRIB_set_ints(PK_ATTRIB_t attrib, int field, int n, const int* values);
PK_API PK_ERROR_code_t PK_ATTRIB_ask_ints(PK_ATTRIB_t attrib, int field, int* n, int** values);

struct PK_PART_delete_attribs_o_t {
    int o_t_version;  // 1
    int scope;        // PK_PART_attribs_all_c
};
enum : int { PK_PART_attribs_all_c = 1000 };  // the part and every entity in it
PK_API PK_ERROR_code_t PK_PART_delete_attribs(PK_PART_t part, PK_ATTDEF_t attdef,
                                              const PK_PART_delete_attribs_o_t* options,
                                              int* n_deleted);
PK_API PK_ERROR_code_t PK_ASSEMBLY_create_empty(PK_ASSEMBLY_t* assembly);
PK_API PK_ERROR_code_t PK_INSTANCE_create(PK_ASSEMBLY_t assembly, PK_PART_t part,
                                          PK_INSTANCE_t* instance);
PK_API PK_ERROR_code_t PK_ASSEMBLY_ask_parts(PK_ASSEMBLY_t assembly, int* n_parts, PK_PART_t** parts);

// ---- Geometry ----------------------------------------------------------------------------
struct PK_VECTOR_t { double coord[3]; };
struct PK_INTERVAL_t { double value[2]; };
struct PK_UVBOX_t { double param[4]; };  // u low, v low, u high, v high

struct PK_LINE_sf_t {
    PK_VECTOR_t location;
    PK_VECTOR_t axis;  // unit length
};

enum : PK_TOKEN_t {
    PK_BCURVE_form_unset_c = 8650, PK_BCURVE_form_arbitrary_c = 8651,
    PK_BCURVE_form_polyline_c = 8652, PK_BCURVE_form_circular_c = 8653,
    PK_BCURVE_form_elliptic_c = 8654, PK_BCURVE_form_parabolic_c = 8655,
    PK_BCURVE_form_hyperbolic_c = 8656,
    PK_BSURF_form_unset_c = 8700, PK_BSURF_form_arbitrary_c = 8701,
    PK_BSURF_form_planar_c = 8702, PK_BSURF_form_cylindrical_c = 8703,
    PK_BSURF_form_conical_c = 8704, PK_BSURF_form_spherical_c = 8705,
    PK_BSURF_form_toroidal_c = 8706, PK_BSURF_form_revolved_c = 8707,
    PK_BSURF_form_ruled_c = 8708, PK_BSURF_form_gen_cone_c = 8709,
    PK_BSURF_form_quadric_c = 8710, PK_BSURF_form_swept_c = 8711,
    PK_self_intersect_unset_c = 8550, PK_self_intersect_false_c = 8551,
    PK_self_intersect_true_c = 8552,
    PK_knot_unset_c = 8500,  // knot spacing not stated
};

// A B-spline curve: vertex_dim is the space dimension (3, or 2 for a parameter-plane
// curve) plus one when rational; rational vertices are homogeneous (w x, w y, w z, w).
struct PK_BCURVE_sf_t {
    int degree;
    int n_vertices;
    int vertex_dim;
    PK_LOGICAL_t is_rational;
    double* vertex;
    PK_TOKEN_t form;
    int n_knots;          // distinct knots
    int* knot_mult;
    double* knot;
    PK_TOKEN_t knot_type;
    PK_LOGICAL_t is_periodic;
    PK_LOGICAL_t is_closed;
    PK_TOKEN_t self_intersecting;
};

// A B-spline surface: vertex of u index i and v index j at i * n_v_vertices + j.
struct PK_BSURF_sf_t {
    int u_degree;
    int v_degree;
    int n_u_vertices;
    int n_v_vertices;
    int vertex_dim;  // 3, or 4 when rational
    PK_LOGICAL_t is_rational;
    double* vertex;
    PK_TOKEN_t form;
    int n_u_knots;
    int n_v_knots;
    int* u_knot_mult;
    int* v_knot_mult;
    double* u_knot;
    double* v_knot;
    PK_TOKEN_t u_knot_type;
    PK_TOKEN_t v_knot_type;
    PK_LOGICAL_t is_u_periodic;
    PK_LOGICAL_t is_v_periodic;
    PK_LOGICAL_t is_u_closed;
    PK_LOGICAL_t is_v_closed;
    PK_TOKEN_t self_intersecting;
};

PK_API PK_ERROR_code_t PK_LINE_create(const PK_LINE_sf_t* sf, PK_LINE_t* line);
PK_API PK_ERROR_code_t PK_LINE_ask(PK_LINE_t line, PK_LINE_sf_t* sf);
PK_API PK_ERROR_code_t PK_BCURVE_create(const PK_BCURVE_sf_t* sf, PK_BCURVE_t* bcurve);
// The record's arrays come from PK_MEMORY_alloc.
PK_API PK_ERROR_code_t PK_BCURVE_ask(PK_BCURVE_t bcurve, PK_BCURVE_sf_t* sf);
PK_API PK_ERROR_code_t PK_BSURF_create(const PK_BSURF_sf_t* sf, PK_BSURF_t* bsurf);
PK_API PK_ERROR_code_t PK_BSURF_ask(PK_BSURF_t bsurf, PK_BSURF_sf_t* sf);
// Lines have no end: their interval is [-1e10, 1e10].
PK_API PK_ERROR_code_t PK_CURVE_ask_interval(PK_CURVE_t curve, PK_INTERVAL_t* interval);

struct PK_CURVE_make_wire_body_o_t {
    int o_t_version;       // 2
    double tolerance;      // gap allowed between consecutive curves
    PK_LOGICAL_t allow_disjoint;
    PK_LOGICAL_t allow_general;
    PK_TOKEN_t want_indices;  // PK_wire_indices_yes_c
};
enum : PK_TOKEN_t { PK_wire_indices_yes_c = 23460 };  // report the curve index of each edge
PK_API PK_ERROR_code_t PK_CURVE_make_wire_body_2(int n_curves, const PK_CURVE_t* curves,
                                                 const PK_INTERVAL_t* intervals,
                                                 const PK_CURVE_make_wire_body_o_t* options,
                                                 PK_BODY_t* body, int* n_new_edges,
                                                 PK_EDGE_t** new_edges, int** edge_index);

// ---- Topology ----------------------------------------------------------------------------
enum : PK_TOKEN_t {
    PK_BODY_type_minimum_c = 5601, PK_BODY_type_acorn_c = 5602, PK_BODY_type_wire_c = 5603,
    PK_BODY_type_sheet_c = 5604, PK_BODY_type_solid_c = 5605, PK_BODY_type_general_c = 5606,
    PK_BODY_type_empty_c = 5607,
};

// A block of the given sizes with a corner at the origin, or at corner when given.
PK_API PK_ERROR_code_t PK_BODY_create_solid_block(double x, double y, double z,
                                                  const PK_VECTOR_t* corner, PK_BODY_t* body);
PK_API PK_ERROR_code_t PK_BODY_ask_type(PK_BODY_t body, PK_TOKEN_t* type);
// Sub-entity lists come in one fixed order and from PK_MEMORY_alloc; arrays may be null to
// ask the count only.
PK_API PK_ERROR_code_t PK_BODY_ask_faces(PK_BODY_t body, int* n_faces, PK_FACE_t** faces);
PK_API PK_ERROR_code_t PK_BODY_ask_edges(PK_BODY_t body, int* n_edges, PK_EDGE_t** edges);
PK_API PK_ERROR_code_t PK_BODY_ask_vertices(PK_BODY_t body, int* n_vertices, PK_VERTEX_t** vertices);
PK_API PK_ERROR_code_t PK_FACE_ask_surf(PK_FACE_t face, PK_SURF_t* surf);
PK_API PK_ERROR_code_t PK_FACE_ask_loops(PK_FACE_t face, int* n_loops, PK_LOOP_t** loops);
PK_API PK_ERROR_code_t PK_LOOP_ask_edges(PK_LOOP_t loop, int* n_edges, PK_EDGE_t** edges);
PK_API PK_ERROR_code_t PK_EDGE_ask_geometry(PK_EDGE_t edge, PK_LOGICAL_t want_interval,
                                            PK_CURVE_t* curve, PK_CLASS_t* cls,
                                            PK_INTERVAL_t* interval);
// Volume of a solid body.
PK_API PK_ERROR_code_t PK_TOPOL_eval_mass_props(PK_TOPOL_t topol, double* volume);

// ---- Tracking and booleans ---------------------------------------------------------------
enum : PK_TOKEN_t {
    PK_TOPOL_track_delete_c = 21500,
    PK_TOPOL_track_merge_c = 21501,
    PK_TOPOL_track_create_c = 21502,
    PK_TOPOL_track_split_c = 21503,
    PK_TOPOL_track_derive_c = 21504,  // changed in place: the entity keeps its tag
};
struct PK_TOPOL_track_record_t {
    PK_TOKEN_t track;
    int n_original_topols;
    PK_TOPOL_t* original_topols;
    int n_product_topols;
    PK_TOPOL_t* product_topols;
};
struct PK_TOPOL_track_r_t {
    int n_track_records;
    PK_TOPOL_track_record_t* track_records;
};
typedef PK_TOPOL_track_r_t PK_TOPOL_track_r_s;
PK_API void PK_TOPOL_track_r_f(PK_TOPOL_track_r_t* tracking);

enum : PK_TOKEN_t { PK_boolean_unite_c = 15905 };
struct PK_BODY_boolean_o_t {
    int o_t_version;  // 1
    PK_TOKEN_t function;
};
// The target keeps its tag and becomes the result; the tools are consumed. Faces, edges and
// vertices report to tracking (when given) and to the attribute callbacks.
PK_API PK_ERROR_code_t PK_BODY_boolean_2(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                         const PK_BODY_boolean_o_t* options,
                                         PK_TOPOL_track_r_t* tracking);

// ---- Checks ------------------------------------------------------------------------------
enum : PK_TOKEN_t {
    PK_check_geom_yes_c = 18284,           // check geometry
    PK_check_bgeom_yes_c = 18291,          // check B-spline geometry
    PK_check_top_geo_yes_c = 18303,        // topology agrees with geometry
    PK_check_size_box_yes_c = 18311,       // inside the size box
    PK_check_fa_x_yes_c = 18321,           // faces do not intersect each other
    PK_check_loops_yes_c = 18331,          // loops are consistent
    PK_check_fa_a_yes_c = 18341,           // face areas are positive
    PK_check_nmnl_geom_yes_c = 18351,      // no non-manifold geometry
    PK_check_corrupt_yes_c = 18361,        // data structure intact
    PK_check_self_int_yes_c = 23651,       // curves and surfaces do not cross themselves
    PK_check_mesh_yes_c = 23661,           // meshes are valid
    PK_check_bsurf_yes_c = 24720,          // B-surface continuity
    PK_check_tolerance_yes_c = 25230,      // tolerances are consistent
};
struct PK_GEOM_check_o_t {
    int o_t_version;  // 2
    int max_faults;
    PK_TOKEN_t geom;
    PK_TOKEN_t tolerance;
};
// The engine's shape analyzer runs every topological check at once; the geometry token adds
// its geometric checks and our sampling of curves and surfaces for collapsed spans and
// self-crossings. The other tokens are accepted as given.
struct PK_BODY_check_o_t {
    int o_t_version;  // 4
    int max_faults;
    PK_TOKEN_t geom, bgeom, top_geo, size_box, fa_x, loops, fa_a, nmnl_geom, corrupt, self_int,
        mesh, bsurf, tolerance;
};

// Fault states.
enum : PK_TOKEN_t {
    PK_check_state_ok_c = 13800,
    PK_check_state_invalid_c = 13801,         // topology or geometry fails the engine's check
    PK_check_state_bad_edge_c = 13802,        // edge and its curve disagree
    PK_check_state_bad_face_c = 13803,        // face and its surface disagree
    PK_check_state_bad_shell_c = 13804,       // shell not closed or badly oriented
    PK_check_state_self_int_c = 13805,        // curve crosses itself
    PK_check_state_collapsed_span_c = 13806,  // a knot span maps to a single point
    PK_check_state_check_failed_c = 13807,    // the check itself could not run
};
struct PK_check_fault_t {
    PK_TOKEN_t state;
    PK_ENTITY_t entity_1;
    PK_ENTITY_t entity_2;
    int reserved;
    PK_VECTOR_t point;
};
typedef PK_check_fault_t PK_check_fault_s;
static_assert(sizeof(PK_check_fault_t) == 40, "the fault record is 40 bytes");

PK_API PK_ERROR_code_t PK_GEOM_check(PK_GEOM_t geom, const PK_GEOM_check_o_t* options,
                                     int* n_faults, PK_check_fault_t** faults);
PK_API PK_ERROR_code_t PK_BODY_check(PK_BODY_t body, const PK_BODY_check_o_t* options,
                                     int* n_faults, PK_check_fault_t** faults);

// ---- Bulletin board ----------------------------------------------------------------------
enum : PK_TOKEN_t {
    PK_BB_status_off_c = 14501,
    PK_BB_status_on_c = 14502,  // events are recorded; switching on anew empties the board
    PK_BB_event_create_c = 14401, PK_BB_event_delete_c = 14402, PK_BB_event_change_c = 14403,
    PK_BB_event_split_c = 14404, PK_BB_event_merge_c = 14405, PK_BB_event_transfer_c = 14406,
    PK_BB_event_copy_c = 14407, PK_BB_event_transform_c = 14408, PK_BB_event_attrib_c = 14409,
};
PK_API PK_ERROR_code_t PK_BB_set_status(int bb, PK_TOKEN_t status);
PK_API PK_ERROR_code_t PK_BB_ask_status(int bb, PK_TOKEN_t* status);
// The recorded events of faces, edges and bodies (the board is emptied); arrays from
// PK_MEMORY_alloc.
PK_API PK_ERROR_code_t PK_BB_output_events(int bb, int* n_events, PK_TOKEN_t** events,
                                           PK_ENTITY_t** entities, PK_CLASS_t** classes);

// Partition marks: a mark snapshots every entity of the session; going to it restores them
// under their tags and deletes what was made since.
typedef PK_ENTITY_t PK_PMARK_t;
enum : PK_CLASS_t { PK_CLASS_pmark = 5104 };
PK_API PK_ERROR_code_t PK_PARTITION_make_pmark(PK_PARTITION_t partition, PK_PMARK_t* pmark);
PK_API PK_ERROR_code_t PK_PMARK_goto(PK_PMARK_t pmark);
PK_API PK_ERROR_code_t PK_PMARK_delete(PK_PMARK_t pmark);

// Partitions: the session's partitions in creation order, a partition's bodies, and deleting a
// partition with everything in it (never the current one).
PK_API PK_ERROR_code_t PK_SESSION_ask_partitions(int* n_partitions, PK_PARTITION_t** partitions);
PK_API PK_ERROR_code_t PK_PARTITION_ask_bodies(PK_PARTITION_t partition, int* n_bodies, PK_BODY_t** bodies);
PK_API PK_ERROR_code_t PK_PARTITION_delete(PK_PARTITION_t partition);

// ---- Test hooks --------------------------------------------------------------------------
// The next call of the named function fails with the code, as a kernel error would.
PK_API void PK_TEST_fail_next(const char* function, PK_ERROR_code_t code);

}  // extern "C"
