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
// Options of PK_ENTITY_copy_2; no option changes the copy yet.
struct PK_ENTITY_copy_o_t {
    int o_t_version;  // 1
};
#define PK_ENTITY_copy_o_m(o) ((o).o_t_version = 1)
// PK_ENTITY_copy with options (null takes the defaults). The copy is 0 on every failure: a tag
// that is no live entity (PK_ERROR_not_a_tag), an entity of a class that cannot go alone, or
// a missing answer place (PK_ERROR_bad_value).
PK_API PK_ERROR_code_t PK_ENTITY_copy_2(PK_ENTITY_t entity, const PK_ENTITY_copy_o_t* options, PK_ENTITY_t* copy);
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

// A plane: its point, unit normal and a unit direction in it.
typedef PK_ENTITY_t PK_PLANE_t;
struct PK_AXIS2_sf_t {
    PK_VECTOR_t location;
    PK_VECTOR_t axis;
    PK_VECTOR_t ref_direction;
};
struct PK_PLANE_sf_t {
    PK_AXIS2_sf_t basis_set;
};
struct PK_VECTOR_make_lsq_plane_o_t {
    int o_t_version;  // 1
};
#define PK_VECTOR_make_lsq_plane_o_m(o) ((o).o_t_version = 1)
// The plane through the centroid of the points that the sum of their squared distances to is
// least; at least three points that do not lie on one line.
PK_API PK_ERROR_code_t PK_VECTOR_make_lsq_plane(int n_vectors, const PK_VECTOR_t* vectors,
                                                const PK_VECTOR_make_lsq_plane_o_t* options, PK_PLANE_t* plane);
PK_API PK_ERROR_code_t PK_PLANE_ask(PK_PLANE_t plane, PK_PLANE_sf_t* sf);
PK_API PK_ERROR_code_t PK_BCURVE_create(const PK_BCURVE_sf_t* sf, PK_BCURVE_t* bcurve);
// The record's arrays come from PK_MEMORY_alloc.
PK_API PK_ERROR_code_t PK_BCURVE_ask(PK_BCURVE_t bcurve, PK_BCURVE_sf_t* sf);
PK_API PK_ERROR_code_t PK_BSURF_create(const PK_BSURF_sf_t* sf, PK_BSURF_t* bsurf);
PK_API PK_ERROR_code_t PK_BSURF_ask(PK_BSURF_t bsurf, PK_BSURF_sf_t* sf);
// Lines have no end: their interval is [-1e10, 1e10].
PK_API PK_ERROR_code_t PK_CURVE_ask_interval(PK_CURVE_t curve, PK_INTERVAL_t* interval);

// The curves must make one connected wire: curves that leave a gap wider than the tolerance
// fail with PK_ERROR_disjoint_wire and make nothing.
struct PK_CURVE_make_wire_body_o_t {
    int o_t_version;       // 2
    double tolerance;      // gap allowed between consecutive curves
    PK_LOGICAL_t allow_general;      // accepted: the wires made are chains
    PK_LOGICAL_t check_curves;       // accepted: curves are checked when made
    PK_LOGICAL_t keep_senses;        // accepted: every edge runs along its curve
    PK_LOGICAL_t want_edges;         // accepted: the new edges are always answered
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
    PK_BODY_type_solid_c = 5601, PK_BODY_type_sheet_c = 5602, PK_BODY_type_minimum_c = 5603,
    PK_BODY_type_wire_c = 5604, PK_BODY_type_general_c = 5605, PK_BODY_type_acorn_c = 5606,
    PK_BODY_type_empty_c = 5607,
};

// A block of the given sizes with a corner at the origin, or at corner when given.
PK_API PK_ERROR_code_t PK_BODY_create_solid_block(double x, double y, double z,
                                                  const PK_VECTOR_t* corner, PK_BODY_t* body);
PK_API PK_ERROR_code_t PK_BODY_ask_type(PK_BODY_t body, PK_TOKEN_t* type);
// The body's disjoint lumps as new bodies, the body itself left as it was: each solid, each
// shell that bounds no solid and each face in no shell. The array comes from PK_MEMORY_alloc.
PK_API PK_ERROR_code_t PK_BODY_disjoin(PK_BODY_t body, int* n_bodies, PK_BODY_t** bodies);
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

enum : PK_TOKEN_t { PK_boolean_unite_c = 15903 };
struct PK_BODY_boolean_o_t {
    int o_t_version;  // 1, or 17 with the tolerance
    PK_TOKEN_t function;
    double tolerance = 0;  // fuzzy value of the engine's boolean; 0 for exact
};
// The bodies a boolean answers (array from PK_MEMORY_alloc).
struct PK_boolean_r_t {
    int n_bodies;
    PK_BODY_t* bodies;
};
PK_API void PK_boolean_r_f(PK_boolean_r_t* results);
// The target keeps its tag and becomes the result; the tools are consumed. A result that falls
// apart into pieces sharing no vertex answers a body per piece: the target's piece first, each
// further piece on the tag of the first tool in it. Faces, edges and vertices report to
// tracking (when given) and to the attribute callbacks.
PK_API PK_ERROR_code_t PK_BODY_boolean_2(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                         const PK_BODY_boolean_o_t* options,
                                         PK_TOPOL_track_r_t* tracking, PK_boolean_r_t* results = nullptr);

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
    PK_check_state_bad_surface_c = 13808,     // a surface's whole net lies in one point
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

// ---- Boxes, sheets, faceting and render lines ---------------------------------------------
// Frustrum graphical-output entries: graphics[PK_FRU_go_segment] draws one segment,
// graphics[PK_FRU_go_open_segment] and graphics[PK_FRU_go_close_segment] bracket a
// hierarchical one. Each takes the eight arguments of PK_FRU_go_f_t, cast to PK_FRU_other_f_t.
enum : int { PK_FRU_go_segment = 0, PK_FRU_go_open_segment = 1, PK_FRU_go_close_segment = 2 };
typedef void (*PK_FRU_go_f_t)(const int* segment_type, const int* n_tags, const int* tags,
                              const int* n_geometry, const double* geometry, const int* n_line_types,
                              const int* line_types, int* failure);
enum : int {
    PK_GO_segment_hatch_line = 2011,  // a parametric hatch line of a face
    PK_GO_segment_body = 2016,        // hierarchical: the segments of one body follow
    PK_GO_line_type_solid = 3000,     // first line-type entry: the pen
    PK_GO_line_line = 3001,           // second entry, the geometry: start xyz, end xyz
    PK_GO_line_circle_arc = 3002,     // centre, axis, radius, start, end
    PK_GO_line_circle = 3003,         // centre, axis, radius
    PK_GO_line_ellipse = 3004,        // centre, direction A, direction B, radius A, radius B
    PK_GO_line_ellipse_arc = 3005,    // as the ellipse, then start, end
    PK_GO_line_polyline = 3006,       // n_geometry points xyz
};

struct PK_BOX_t { double coord[6]; };  // low x, y, z, high x, y, z

// The box of a body, face or edge; an error when the entity has no extent.
PK_API PK_ERROR_code_t PK_TOPOL_find_box(PK_TOPOL_t topol, PK_BOX_t* box);
// The parameter box of a face: its trimmed extent in u and v.
PK_API PK_ERROR_code_t PK_FACE_find_uvbox(PK_FACE_t face, PK_UVBOX_t* uvbox);
// A new sheet body of copies of the faces (edges they share stay shared); the copies of the
// faces and edges take the originals' attributes.
PK_API PK_ERROR_code_t PK_FACE_make_sheet_body(int n_faces, const PK_FACE_t* faces, PK_BODY_t* body);
// A unit vector perpendicular to vector and, when other is given, to other as well.
PK_API PK_ERROR_code_t PK_VECTOR_perpendicular(const PK_VECTOR_t* vector, const PK_VECTOR_t* other,
                                               PK_VECTOR_t* perpendicular);
// An attribute's integer at index of a field.
PK_API PK_ERROR_code_t PK_ATTRIB_ask_nth_int(PK_ATTRIB_t attrib, int field, int index, int* value);

// Multi-processing settings: stored for the caller to ask back, the kernel runs on one thread.
enum : PK_TOKEN_t { PK_SESSION_smp_off_c = 21010, PK_SESSION_smp_on_c = 21011 };
struct PK_SESSION_smp_o_t {
    int o_t_version;  // 1
    PK_TOKEN_t smp;   // PK_SESSION_smp_*
    int n_threads;
    PK_LOGICAL_t nested;
};
PK_API PK_ERROR_code_t PK_SESSION_ask_smp(PK_SESSION_smp_o_t* options);
PK_API PK_ERROR_code_t PK_SESSION_set_smp(const PK_SESSION_smp_o_t* options);

// Faceting. A facet is a triangle of fins; fin k of a facet runs from the vertex of fin k - 1
// to its own vertex, so a fin names one facet edge. Each facet is one strip of three fins.
// Option tokens that the kernel takes but does not act on are kept as given.
struct PK_TOPOL_facet_tolerance_t {
    PK_LOGICAL_t is_set;
    double value;
};
struct PK_TOPOL_facet_mesh_2_o_t {
    int o_t_version;             // 17
    PK_TOKEN_t shape[10];        // 20502, 20523, 20540, 0, 0, 20560, 0, 0, 0, 0
    int max_facet_sides;         // 3 or more, 0 no limit: the facets are triangles
    PK_TOPOL_facet_tolerance_t unused_1;
    PK_TOPOL_facet_tolerance_t max_facet_width;  // triangles wider than this are split
    // The largest distance of a facet from its face: the chord tolerance along facet sides, the
    // plane tolerance across facets. The mesher keeps within the smaller of those set; at least
    // one must be.
    PK_TOPOL_facet_tolerance_t chord_tolerance;
    PK_TOPOL_facet_tolerance_t unused_4, unused_5;
    PK_TOPOL_facet_tolerance_t plane_tolerance;
    PK_TOPOL_facet_tolerance_t angular_tolerance;  // radians, the meshing angle
    PK_TOPOL_facet_tolerance_t unused_8, unused_9, unused_10, unused_11;
    int reserved[5];
    PK_TOKEN_t degeneracy;       // 22111
    double reserved_double;
    PK_TOKEN_t tokens[7];        // 22131, 22140, 22560, 22570, 22580, 22800, 23051
    PK_LOGICAL_t reserved_flag;
    PK_TOKEN_t tokens_2[2];      // 23361, 25400
};

// Facet table kinds and their rows.
enum : PK_TOKEN_t {
    PK_TOPOL_fctab_facet_fin = 22451,   // (facet, fin), fins of each facet in cycle order
    PK_TOPOL_fctab_strip_fin = 22452,   // (strip, fin)
    PK_TOPOL_fctab_fin_fin = 22453,     // per fin: its partner across the edge, -1 none
    PK_TOPOL_fctab_fin_data = 22454,    // per fin: data index
    PK_TOPOL_fctab_data_point = 22455,  // per data index: point index
    PK_TOPOL_fctab_data_normal = 22456, // per data index: normal index
    PK_TOPOL_fctab_data_param = 22457,  // per data index: parameter index
    PK_TOPOL_fctab_point_vec = 22459,   // three doubles
    PK_TOPOL_fctab_normal_vec = 22460,  // three doubles
    PK_TOPOL_fctab_param_uv = 22461,    // two doubles
    PK_TOPOL_fctab_strip_face = 22465,  // per strip: face tag
    PK_TOPOL_fctab_fin_edge = 22466,    // (fin, edge) of fins on model edges
    PK_TOPOL_fctab_first = 22451,
    PK_TOPOL_fctab_last = 22469,
};
struct PK_TOPOL_facet_table_o_t {
    int o_t_version;       // 17
    PK_TOKEN_t tokens[6];  // 10000, 22500, 22510, 24111, 0, 0
    PK_LOGICAL_t reserved_flag;
    PK_TOKEN_t token;      // 24570
    PK_LOGICAL_t reserved_flag_2;
    PK_LOGICAL_t want[PK_TOPOL_fctab_last - PK_TOPOL_fctab_first + 1];  // by kind - first
};
struct PK_TOPOL_facet_2_o_t {
    PK_TOPOL_facet_mesh_2_o_t control;
    PK_TOPOL_facet_table_o_t choice;
};
struct PK_TOPOL_facet_table_t {
    PK_TOKEN_t fctab;  // PK_TOPOL_fctab_*
    int length;        // rows
    void* table;       // rows of the kind's width
};
struct PK_TOPOL_facet_2_r_t {
    int number_of_tables;
    PK_TOPOL_facet_table_t* tables;
};
// Facets faces and sheet or solid bodies with the engine's incremental mesher at the chord and
// angular tolerances; transforms (tags) are not supported and must be null.
PK_API PK_ERROR_code_t PK_TOPOL_facet_2(int n_topols, const PK_TOPOL_t* topols,
                                        const PK_ENTITY_t* transfs,
                                        const PK_TOPOL_facet_2_o_t* options,
                                        PK_TOPOL_facet_2_r_t* tables);
PK_API void PK_TOPOL_facet_2_r_f(PK_TOPOL_facet_2_r_t* tables);

// Points along a curve over an interval within the chord and angular tolerances (0: unset).
struct PK_CURVE_output_vectors_o_t {
    int o_t_version;  // 1
    double chord_tolerance;
    double angular_tolerance;  // radians
    double max_length;
};
PK_API PK_ERROR_code_t PK_CURVE_output_vectors(PK_CURVE_t curve, PK_INTERVAL_t interval,
                                               const PK_CURVE_output_vectors_o_t* options,
                                               int* n_vectors, PK_VECTOR_t** vectors);

// Render lines: parametric hatching draws the iso-lines of each face at the hatch spacings,
// clipped to the face, as polyline segments through the frustrum's graphical output.
enum : PK_TOKEN_t { PK_render_edges_no_c = 20100, PK_render_hatch_parametric_c = 20183 };
struct PK_TOPOL_render_line_o_t {
    int o_t_version;            // 18
    PK_TOKEN_t edges;           // PK_render_edges_no_c
    PK_TOKEN_t tokens[3];       // 20120, 20140, 20160
    PK_TOKEN_t hatching;        // PK_render_hatch_parametric_c draws hatch lines
    PK_TOKEN_t tokens_2[11];    // 20200 ... 20460
    PK_TOPOL_facet_tolerance_t chord_tolerance;
    PK_TOPOL_facet_tolerance_t reserved_pairs[2];
    double reserved_doubles[10];
    double hatch_spacing_u;     // parameter step between iso-lines
    double hatch_spacing_v;
    double reserved_double;
    char unset[120];
    double limits[5];           // -1e36: none
    PK_TOKEN_t token_a;         // 21820
    double reserved_double_2;
    PK_TOKEN_t tokens_3[2];     // 21871, 22160
    int reserved_int;
    PK_LOGICAL_t reserved_flag;
    double reserved_double_3;
    int reserved_ints[2];
    PK_TOKEN_t token_b;         // 20240
    int reserved_ints_2[2];
    PK_TOKEN_t token_c;         // 20243
    int reserved_ints_3[6];
    PK_TOKEN_t tokens_4[4];     // 23750, 20480, 20470, 25550
};
PK_API PK_ERROR_code_t PK_TOPOL_render_line(int n_topols, const PK_TOPOL_t* topols,
                                            const PK_ENTITY_t* transfs, const void* view,
                                            const PK_TOPOL_render_line_o_t* options);
// ---- Export: sheets from trimmed surfaces, sewing, repairs and edge merging --------------
// The codes these calls answer, and when they arise. PK_TEST_fail_next injects any of them.
enum : PK_ERROR_code_t {
    PK_ERROR_bad_continuity = 914,        // PK_SURF_make_sheet_trimmed: the surface has a tangent
                                          // discontinuity while the continuity check is on
    PK_ERROR_disjoint_wire = 942,         // PK_CURVE_make_wire_body_2: the curves leave a gap
                                          // wider than the tolerance; nothing is made
    PK_ERROR_self_intersecting = 943,     // PK_CURVE_make_wire_body_2: a curve crosses itself
                                          // while the self-intersection check is on
    PK_ERROR_invalid_geometry = 999,      // PK_SPCURVE_create: the curve leaves the surface's
                                          // parameter box; PK_SURF_make_sheet_body: a surface
                                          // flagged closed does not close
    PK_ERROR_cant_make_periodic = 5030,   // PK_BSURF_create: a direction flagged periodic whose
                                          // net does not close with matching end tangents
    PK_ERROR_sew_failed = 5055,           // PK_BODY_sew_bodies: the engine could not sew; the
                                          // bodies stay as they were
};

enum : PK_TOKEN_t {
    PK_knot_unspecified_c = 8505,         // the kernel works out the knot spacing
    PK_SURF_trim_check_ok_c = 16401,      // the trimmed sheet passed the engine's face check
    PK_SURF_trim_check_faulty_c = 16402,  // it did not: the sheet is made but faulty
    PK_local_status_ok_c = 21450,         // PK_FACE_change replaced the edges
    PK_local_status_ok_tolerant_c = 21451,// ... with edge tolerances raised to fit
    PK_local_status_failed_c = 21452,     // ... could not: nothing changed
    PK_EDGE_optimise_improved_c = 22870,  // the edge's precision was tightened
    PK_EDGE_optimise_unchanged_c = 22871,
    PK_EDGE_optimise_update_c = 22880,    // option: the edge is changed in place
    PK_fitted_ok_c = 23230,               // PK_BSURF_create_fitted: within the tolerance
    PK_fitted_not_within_c = 23231,       // ... a surface is made but lies further away
    PK_EDGE_type_curve_c = 3701,          // third field of PK_EDGE_type_t: the edge has a curve
    PK_EDGE_type_no_curve_c = 3702,       // ... it has none (a tolerant edge)
    PK_bcurve_spline_ok_c = 23090,        // PK_BCURVE_create_spline_2 fitted the points
    PK_bcurve_spline_failed_c = 23091,
    PK_bcurve_closed_c = 24172,           // second field of the spline result: closed but not smooth
    PK_fix_self_int_pieces_c = 24030,     // PK_SURF_fix_self_int split the surface into pieces
    PK_fix_piece_ok_c = 24060,            // a piece without crossings
    PK_fix_piece_trimmed_c = 24061,       // a piece without crossings, trimmed to its part
};

// The session-wide checks: on at start; a call made while one is off skips that check.
PK_API PK_ERROR_code_t PK_SESSION_set_check_continuity(PK_LOGICAL_t on);
PK_API PK_ERROR_code_t PK_SESSION_ask_check_continuity(PK_LOGICAL_t* on);
PK_API PK_ERROR_code_t PK_SESSION_set_check_self_int(PK_LOGICAL_t on);
PK_API PK_ERROR_code_t PK_SESSION_ask_check_self_int(PK_LOGICAL_t* on);

// A curve in a surface's parameter plane: its 2D B-curve runs in (u, v).
struct PK_SPCURVE_sf_t {
    PK_SURF_t surf;
    PK_BCURVE_t curve;
};
PK_API PK_ERROR_code_t PK_SPCURVE_create(PK_SURF_t surf, PK_BCURVE_t curve, PK_CURVE_t* spcurve);
PK_API PK_ERROR_code_t PK_SPCURVE_ask(PK_CURVE_t spcurve, PK_SPCURVE_sf_t* sf);
// A 2D B-curve cut to the parts inside the surface's box, or a space curve projected onto the
// surface, as SP-curves; *spcurves from PK_MEMORY_alloc.
PK_API PK_ERROR_code_t PK_CURVE_embed_in_surf(PK_CURVE_t curve, PK_SURF_t surf, int* n_spcurves,
                                              PK_CURVE_t** spcurves);
// The face of a sheet body rebuilt on the surface, whose parameter box must hold the face's
// (a moved net over the same knots): the edges keep their curves in the parameter plane and get
// space curves and vertex points from the new surface, and the face is mended within the
// tolerance. Faces, edges and vertices keep their tags; a free surface then belongs to the body.
// A body of more than one face, or one placed by a location, is refused (bad_value); on any
// failure the body stays as it was.
PK_API PK_ERROR_code_t PK_BODY_embed_in_surf(PK_BODY_t body, PK_SURF_t surf, double tolerance);
PK_API PK_ERROR_code_t PK_SURF_ask_uvbox(PK_SURF_t surf, PK_UVBOX_t* box);
// Interior knots where the surface's tangents turn, in u and in v (arrays from PK_MEMORY_alloc).
PK_API PK_ERROR_code_t PK_BSURF_find_g1_discontinuity(PK_BSURF_t bsurf, double angle, int* n_u,
                                                      double** u, int* n_v, double** v);

// A sheet body of one face over the box of a surface.
PK_API PK_ERROR_code_t PK_SURF_make_sheet_body(PK_SURF_t surf, PK_UVBOX_t box, PK_BODY_t* body);

struct PK_SURF_trim_data_t {
    int n_spcurves;
    PK_CURVE_t* spcurves;
    PK_INTERVAL_t* intervals;
    int* trim_loop;   // curves of one loop share a number and follow each other end to start
    int* trim_set;    // 0: one face
};
typedef PK_SURF_trim_data_t PK_SURF_trim_data_s;
struct PK_SURF_make_sheet_trimmed_o_t {
    int o_t_version;           // 2
    PK_LOGICAL_t check_trim;   // the face is checked: PK_SURF_trim_check_ok_c or _faulty_c
    PK_LOGICAL_t orient_loops; // loops are turned so that the face lies inside the outer one
    PK_LOGICAL_t heal_loops;   // gaps within the tolerance between a loop's curves are closed
};
PK_API PK_ERROR_code_t PK_SURF_make_sheet_trimmed(PK_SURF_t surf, const PK_SURF_trim_data_t* trim,
                                                  double tolerance,
                                                  const PK_SURF_make_sheet_trimmed_o_t* options,
                                                  PK_BODY_t* body, PK_TOKEN_t* check_result);
// Area of a body or a face.
PK_API PK_ERROR_code_t PK_TOPOL_eval_area(PK_TOPOL_t topol, double* area);

// A closed sheet has a void region inside it (PK_BODY_ask_regions lists it after the outer
// one); made solid, the body becomes a solid facing outward.
PK_API PK_ERROR_code_t PK_REGION_make_solid(PK_ENTITY_t region);

struct PK_BODY_sew_bodies_o_t {
    int o_t_version;              // 7
    PK_LOGICAL_t allow_disjoint_result;  // accepted: each connected result is a body of its own
    PK_LOGICAL_t make_solids;     // closed shells become solids facing outward
    PK_LOGICAL_t report_unsewn;   // accepted: bodies joined to nothing are always reported
};
struct PK_BODY_problem_group_t {
    PK_TOKEN_t problem;
    int n_entities;
    PK_ENTITY_t* entities;
};
enum : PK_TOKEN_t {
    PK_BODY_sew_problem_open_c = 25510,  // a sewn body that does not close: its faces along the
                                         // edges sewing found nothing to join to within the
                                         // tolerance, in the body's face order
};
// Sewn bodies keep the tag of their first input body; bodies joined to nothing are unsewn and
// left as they were; each problem group names what sewing left undone. Arrays from
// PK_MEMORY_alloc: the problem groups and each group's entities.
PK_API PK_ERROR_code_t PK_BODY_sew_bodies(int n_bodies, const PK_BODY_t* bodies, double tolerance,
                                          const PK_BODY_sew_bodies_o_t* options, int* n_sewn,
                                          PK_BODY_t** sewn, int* n_unsewn, PK_BODY_t** unsewn,
                                          int* n_problems, PK_BODY_problem_group_t** problems);

// Repairs. Tracking records report what changed; pass null not to receive them.
PK_API PK_ERROR_code_t PK_EDGE_ask_precision(PK_EDGE_t edge, double* precision);
struct PK_EDGE_optimise_o_t {
    int o_t_version;      // 1
    double max_tolerance; // 0: no limit
    PK_TOKEN_t update;    // accepted
};
PK_API PK_ERROR_code_t PK_EDGE_optimise(PK_EDGE_t edge, const PK_EDGE_optimise_o_t* options,
                                        double* precision, PK_TOKEN_t* result);
struct PK_EDGE_repair_o_t {
    int o_t_version;      // 3
    PK_LOGICAL_t fix_geometry;
    double tolerance;
    PK_LOGICAL_t fix_pcurves;
    PK_LOGICAL_t fix_vertices;
};
PK_API PK_ERROR_code_t PK_EDGE_repair(int n_edges, const PK_EDGE_t* edges,
                                      const PK_EDGE_repair_o_t* options, PK_TOPOL_track_r_t* tracking);
struct PK_FACE_repair_o_t {
    int o_t_version;      // 1
    PK_LOGICAL_t fix_wires;
    PK_LOGICAL_t fix_orientation;
};
PK_API PK_ERROR_code_t PK_FACE_repair(PK_FACE_t face, const PK_FACE_repair_o_t* options,
                                      PK_TOPOL_track_r_t* tracking);

// Degenerate spans and self-crossings of free curves and surfaces.
struct PK_geom_find_o_t {
    int o_t_version;  // 1
};
struct PK_geom_degens_t {
    int n_degens;
    PK_INTERVAL_t* intervals;  // curves: collapsed parameter ranges; surfaces: u or v ranges
    int* directions;           // surfaces: 0 u, 1 v
};
PK_API void PK_geom_degens_f(PK_geom_degens_t* degens);
PK_API PK_ERROR_code_t PK_CURVE_find_degens(PK_CURVE_t curve, const PK_geom_find_o_t* options,
                                            PK_geom_degens_t* degens);
struct PK_geom_fix_o_t {
    int o_t_version;  // 1
    double tolerance;
    double angle;     // accepted
};
struct PK_geom_pieces_t {
    int n_pieces;
    PK_GEOM_t* pieces;
    PK_TOKEN_t* piece_types;  // PK_fix_piece_ok_c or PK_fix_piece_trimmed_c
};
PK_API void PK_geom_pieces_f(PK_geom_pieces_t* pieces);
// The curve without its collapsed spans: the pieces between them.
PK_API PK_ERROR_code_t PK_CURVE_fix_degens(PK_CURVE_t curve, const PK_geom_fix_o_t* options,
                                           PK_geom_pieces_t* pieces);
struct PK_geom_crossings_t {
    int n_crossings;
    double* params;  // curves: parameter pairs; surfaces: (u, v) of each crossing
};
PK_API void PK_geom_crossings_f(PK_geom_crossings_t* crossings);
PK_API PK_ERROR_code_t PK_CURVE_find_self_int(PK_CURVE_t curve, const PK_geom_find_o_t* options,
                                              PK_geom_crossings_t* crossings);
// The curve cut at its crossings into pieces that do not cross themselves.
PK_API PK_ERROR_code_t PK_CURVE_fix_self_int(PK_CURVE_t curve, const PK_geom_fix_o_t* options,
                                             PK_geom_pieces_t* pieces);
PK_API PK_ERROR_code_t PK_SURF_find_degens(PK_SURF_t surf, const PK_geom_find_o_t* options,
                                           PK_geom_degens_t* degens);
// A new surface refitted away from the collapsed spans, in pieces[0].
PK_API PK_ERROR_code_t PK_SURF_fix_degens(PK_SURF_t surf, const PK_geom_fix_o_t* options,
                                          PK_geom_pieces_t* pieces);
PK_API PK_ERROR_code_t PK_SURF_find_self_int(PK_SURF_t surf, const PK_geom_find_o_t* options,
                                             PK_geom_crossings_t* crossings);
// The surface cut at the crossings' iso-lines; *result PK_fix_self_int_pieces_c when cut.
PK_API PK_ERROR_code_t PK_SURF_fix_self_int(PK_SURF_t surf, const PK_geom_fix_o_t* options,
                                            PK_geom_pieces_t* pieces, PK_TOKEN_t* result);
// A B-surface fitted to a surface over a box.
PK_API PK_ERROR_code_t PK_BSURF_create_fitted(PK_SURF_t source, PK_UVBOX_t box, double tolerance,
                                              PK_BSURF_t* bsurf, PK_TOKEN_t* result);

// Edge merging.
struct PK_EDGE_type_t {
    int n_faces;           // faces the edge bounds
    PK_LOGICAL_t is_ring;  // closed without a vertex
    PK_TOKEN_t curve;      // PK_EDGE_type_curve_c or PK_EDGE_type_no_curve_c
};
PK_API PK_ERROR_code_t PK_EDGE_ask_type(PK_EDGE_t edge, PK_EDGE_type_t* type);
PK_API PK_ERROR_code_t PK_FACE_ask_edges(PK_FACE_t face, int* n_edges, PK_EDGE_t** edges);
// The edge and the edges joined to it through vertices of two edges where their tangents
// agree within angle, in chain order.
PK_API PK_ERROR_code_t PK_EDGE_find_g1_edges(PK_EDGE_t edge, double angle, const void* options,
                                             int* n_edges, PK_EDGE_t** edges);
// A wire body of copies of the edges; tracking reports each copy created from its edge.
PK_API PK_ERROR_code_t PK_EDGE_make_wire_body(int n_edges, const PK_EDGE_t* edges, PK_BODY_t* body,
                                              PK_TOPOL_track_r_t* tracking);
// The edges at a vertex with their senses: false when the edge starts there.
PK_API PK_ERROR_code_t PK_VERTEX_ask_oriented_edges(PK_VERTEX_t vertex, int* n_edges,
                                                    PK_EDGE_t** edges, PK_LOGICAL_t** senses);
// Start and end vertex of an edge along its direction.
PK_API PK_ERROR_code_t PK_EDGE_ask_vertices(PK_EDGE_t edge, PK_VERTEX_t vertices[2]);
// Whether the edge runs against its curve.
PK_API PK_ERROR_code_t PK_EDGE_ask_sense(PK_EDGE_t edge, PK_LOGICAL_t* reversed);
PK_API PK_ERROR_code_t PK_EDGE_reverse_2(PK_EDGE_t edge);
// Turns the edges of the edge's wire to run on from it.
PK_API PK_ERROR_code_t PK_EDGE_propagate_orientation(PK_EDGE_t edge);
struct PK_BCURVE_create_spline_o_t {
    int o_t_version;       // 2
    double tolerance;      // points may lie this far from the curve
    PK_LOGICAL_t closed;   // the points close a loop: the curve is periodic
};
struct PK_BCURVE_spline_r_t {
    PK_TOKEN_t status;     // PK_bcurve_spline_ok_c or _failed_c
    int n_bcurves;
    PK_BCURVE_t* bcurves;
    PK_TOKEN_t* properties;  // per curve; PK_bcurve_closed_c for a closed curve with a kink
};
PK_API void PK_BCURVE_spline_r_f(PK_BCURVE_spline_r_t* result);
PK_API PK_ERROR_code_t PK_BCURVE_create_spline_2(int n_points, const PK_VECTOR_t* points,
                                                 const PK_BCURVE_create_spline_o_t* options,
                                                 PK_BCURVE_spline_r_t* result);
enum : PK_TOKEN_t { PK_FACE_change_edges_c = 22060 };
struct PK_FACE_change_t {
    PK_TOKEN_t change;     // PK_FACE_change_edges_c: chains of edges become one edge
};
struct PK_FACE_change_o_t {
    int o_t_version;       // 14
    int n_edges;
    const PK_EDGE_t* edges;    // one chain of the face, end to end
    const PK_CURVE_t* curves;  // the new curve, once per edge
    double tolerance;      // how far the new edge may lie from the old ones
};
struct PK_TOPOL_local_r_t {
    PK_TOKEN_t status;     // PK_local_status_*
};
PK_API void PK_TOPOL_local_r_f(PK_TOPOL_local_r_t* result);
PK_API PK_ERROR_code_t PK_FACE_change(int n_faces, const PK_FACE_t* faces, double tolerance,
                                      const PK_FACE_change_t* change, const PK_FACE_change_o_t* options,
                                      PK_TOPOL_track_r_t* tracking, PK_TOPOL_local_r_t* result);
// Vertices where two edges on one curve meet and nothing else is lost are removed.
PK_API PK_ERROR_code_t PK_TOPOL_delete_redundant_2(int n_topols, const PK_TOPOL_t* topols,
                                                   PK_TOPOL_track_r_t* tracking);

// Partition marks: a mark writes a snapshot of its partition (0: the current one) through the
// rollback callbacks, under the key their store hands out (held in the mark when the session
// has none); going to it restores the partition's entities under their tags, with their
// attributes, and deletes what was made since. Attribute definitions and marks are left as they
// are. A callback's refusal answers its own code (565, 901, 1082); a delta that does not give
// back what the mark wrote answers PK_ERROR_bad_stream (34) and changes nothing. A mark goes with
// its partition; deleting it deletes its delta.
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

// ---- Import: kernel geometry out as B-splines, edges and faces ----------------------------
enum : PK_ERROR_code_t {
    PK_ERROR_cant_make_bspline = 993,     // the engine neither converts the curve or surface
                                          // exactly nor approximates it within the tolerance
    PK_ERROR_cant_make_trimmed_sf = 1008, // PK_FACE_output_surf_trimmed: a loop's parameter-
                                          // plane curves cannot be put out within the tolerance
};
enum : PK_TOKEN_t {
    PK_SURF_make_bsurf_ok_c = 23620,      // PK_SURF_make_bsurf_2 made the B-surface
    PK_SURF_make_bsurf_failed_c = 23621,  // ... it did not, within the tolerance asked
};
// The edge's own curve (0 for an edge without one), or the curve oriented as the edge with
// sense false when the edge runs against it; the interval of the curve the edge covers.
PK_API PK_ERROR_code_t PK_EDGE_ask_curve(PK_EDGE_t edge, PK_CURVE_t* curve);
PK_API PK_ERROR_code_t PK_EDGE_ask_oriented_curve(PK_EDGE_t edge, PK_CURVE_t* curve, PK_LOGICAL_t* sense);
PK_API PK_ERROR_code_t PK_EDGE_find_interval(PK_EDGE_t edge, PK_INTERVAL_t* interval);
// A new B-curve approximating the curve over the interval within the tolerance.
PK_API PK_ERROR_code_t PK_CURVE_make_bcurve(PK_CURVE_t curve, PK_INTERVAL_t interval, PK_LOGICAL_t,
                                            PK_LOGICAL_t, double tolerance, PK_BCURVE_t* bcurve);
// Options in their fixed order; the engine converts exactly where it can (B-splines, lines,
// conics) and otherwise approximates within the tolerance; the other fields are accepted as
// given.
struct PK_CURVE_make_bcurve_o_t {
    int o_t_version;         // 2
    double tolerance;
    PK_LOGICAL_t have_degree;
    int degree;
    PK_TOKEN_t continuity;   // 23610
    PK_TOKEN_t knot_spacing; // 23150
    PK_LOGICAL_t match_ends;
    PK_LOGICAL_t have_fit;
    PK_TOKEN_t fitting;      // 25580
};
PK_API PK_ERROR_code_t PK_CURVE_make_bcurve_2(PK_CURVE_t curve, PK_INTERVAL_t interval,
                                              const PK_CURVE_make_bcurve_o_t* options, PK_BCURVE_t* bcurve);
struct PK_BCURVE_clamp_knots_o_t {
    int o_t_version;  // 1
};
// A periodic B-curve or B-surface becomes a clamped, non-periodic one of the same shape.
PK_API PK_ERROR_code_t PK_BCURVE_clamp_knots(PK_BCURVE_t bcurve, const PK_BCURVE_clamp_knots_o_t* options);
PK_API PK_ERROR_code_t PK_BSURF_clamp_knots(PK_BSURF_t bsurf, const PK_BCURVE_clamp_knots_o_t* options);
// Options in their fixed order: tolerance 0 asks for an exact conversion; the other fields are
// accepted as given.
struct PK_SURF_make_bsurf_o_t {
    int o_t_version;  // 2
    double tolerance;
    PK_LOGICAL_t have_degree;
    PK_LOGICAL_t match_ends;
    PK_TOKEN_t continuity;    // 23610
    PK_TOKEN_t knot_spacing;  // 23150
    PK_TOKEN_t fitting;       // 24970
};
// The surface over the box as a new B-surface; *result PK_SURF_make_bsurf_ok_c when made.
PK_API PK_ERROR_code_t PK_SURF_make_bsurf_2(PK_SURF_t surf, PK_UVBOX_t box, const PK_SURF_make_bsurf_o_t* options,
                                            PK_BSURF_t* bsurf, PK_TOKEN_t* result);
struct PK_PARAM_sf_t {
    PK_INTERVAL_t range;  // unbounded directions read [-1e10, 1e10]
    PK_LOGICAL_t periodic;
};
// The u and the v parameter of the surface.
PK_API PK_ERROR_code_t PK_SURF_ask_params(PK_SURF_t surf, PK_PARAM_sf_t params[2]);
// Options in their fixed order; the engine takes the two tolerances, the other fields are
// accepted as given.
struct PK_FACE_output_surf_trimmed_o_t {
    int o_t_version;           // 1
    PK_TOKEN_t trim_surface;   // 13903
    int reserved;
    double curve_tolerance;    // the parameter-plane curves within this
    PK_LOGICAL_t have_surface_tolerance;
    PK_TOKEN_t surface_form;   // 13908
    double surface_tolerance;  // the surface, when it is not converted exactly, within this
    PK_TOKEN_t curve_form;     // 13910
    PK_LOGICAL_t want_geoms;
    PK_LOGICAL_t want_topols;
};
// The face as a new B-surface over the face's parameter box with its loops of SP-curves on it,
// outer loop first (loop 0), every curve running along its loop and the surface's normal the
// face's; free the trim data with PK_SURF_trim_data_f.
PK_API PK_ERROR_code_t PK_FACE_output_surf_trimmed(PK_FACE_t face, const PK_FACE_output_surf_trimmed_o_t* options,
                                                   PK_SURF_t* surf, PK_SURF_trim_data_t* trims);
PK_API void PK_SURF_trim_data_f(PK_SURF_trim_data_t* trims);

// ---- Evaluation, nearest points and approximation ----------------------------------------
// The faces the edge bounds, once each; the array comes from PK_MEMORY_alloc.
PK_API PK_ERROR_code_t PK_EDGE_ask_faces(PK_EDGE_t edge, int* n_faces, PK_FACE_t** faces);
// The space curve's point at t in p[0] and its first n_derivs derivatives (0 to 3) after it.
PK_API PK_ERROR_code_t PK_CURVE_eval(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p);
struct PK_UV_t { double param[2]; };
// The surface's point at uv and its derivatives up to n_u_derivs in u and n_v_derivs in v (0
// to 2 each): p[i + (n_u_derivs + 1) j] holds the i-th u and j-th v derivative, p[0] the point.
// Only the full rectangle of derivatives is given: triangular must be false.
PK_API PK_ERROR_code_t PK_SURF_eval(PK_SURF_t surf, PK_UV_t uv, int n_u_derivs, int n_v_derivs,
                                    PK_LOGICAL_t triangular, PK_VECTOR_t* p);

enum : PK_TOKEN_t {
    PK_range_type_none_c = 18260,     // a bound that does not limit the distance
    PK_range_result_found_c = 18270,  // the nearest points were found
    PK_range_result_none_c = 18271,   // the engine found no nearest points
    PK_range_opt_level_c = 22820,     // accepted: the engine works at one level of accuracy
    PK_range_minimum_c = 23760,       // the nearest points (the only extremum asked of it)
};
// Options in their fixed order: both bounds must be none and the extremum the minimum.
struct PK_TOPOL_range_o_t {
    int o_t_version;         // 3
    PK_TOKEN_t lower_bound;  // PK_range_type_none_c
    PK_TOKEN_t upper_bound;  // PK_range_type_none_c
    PK_TOKEN_t opt_level;    // PK_range_opt_level_c
    PK_TOKEN_t extremum;     // PK_range_minimum_c
    double tolerance;        // 0: the engine's own precision
};
// One end of a range: the vertex, edge or face the point lies on, the point, and its
// parameter on an edge (t in [0]) or on a face (u, v); a vertex has none.
struct PK_range_end_t {
    PK_TOPOL_t topol;
    PK_VECTOR_t vector;
    double parameters[2];
};
struct PK_range_1_r_t {
    double distance;
    PK_range_end_t end[2];  // on the first entity, on the second
};
// The nearest points of two bodies, faces, edges or vertices (of one body or of two);
// *result PK_range_result_found_c with the range filled, or PK_range_result_none_c.
PK_API PK_ERROR_code_t PK_TOPOL_range(PK_TOPOL_t topol_1, PK_TOPOL_t topol_2, const PK_TOPOL_range_o_t* options,
                                      PK_TOKEN_t* result, PK_range_1_r_t* range);

enum : PK_TOKEN_t { PK_approx_bcurve_c = 22120 };  // the approximation is one B-curve
struct PK_CURVE_make_approx_o_t {
    int o_t_version;   // 1
    PK_TOKEN_t form;   // PK_approx_bcurve_c
    double tolerance;  // how far the approximation may stray, above 0
};
// A new B-curve approximating the curve over the interval within the tolerance, on the
// same parameters; PK_ERROR_cant_make_bspline when the tolerance cannot be met.
PK_API PK_ERROR_code_t PK_CURVE_make_approx(PK_CURVE_t curve, PK_INTERVAL_t interval,
                                            const PK_CURVE_make_approx_o_t* options, PK_BCURVE_t* approx);

// ---- Test hooks --------------------------------------------------------------------------
// The next call of the named function fails with the code, as a kernel error would; failures
// asked for one function in a row hit its next calls in that order.
PK_API void PK_TEST_fail_next(const char* function, PK_ERROR_code_t code);

// ---- Points, minimum bodies and regions ---------------------------------------------------
typedef PK_ENTITY_t PK_POINT_t, PK_REGION_t;
enum : PK_CLASS_t { PK_CLASS_point = 2001 };
struct PK_POINT_sf_t {
    PK_VECTOR_t position;
};
PK_API PK_ERROR_code_t PK_POINT_create(const PK_POINT_sf_t* sf, PK_POINT_t* point);
PK_API PK_ERROR_code_t PK_POINT_ask(PK_POINT_t point, PK_POINT_sf_t* sf);
// The point of the vertex, made on first use and kept with its body.
PK_API PK_ERROR_code_t PK_VERTEX_ask_point(PK_VERTEX_t vertex, PK_POINT_t* point);
// A body of one vertex at a free point, which then belongs to the body.
PK_API PK_ERROR_code_t PK_POINT_make_minimum_body(PK_POINT_t point, PK_BODY_t* body);
// The body's outer region (the space around it) first, then one region per solid; the array
// comes from PK_MEMORY_alloc and may be null to ask the count only.
PK_API PK_ERROR_code_t PK_BODY_ask_regions(PK_BODY_t body, int* n_regions, PK_REGION_t** regions);
// The bodies join the body of the region: their vertices, edges and faces keep their tags and
// the bodies themselves are gone.
PK_API PK_ERROR_code_t PK_REGION_combine_bodies(PK_REGION_t region, int n_bodies, const PK_BODY_t* bodies);

// ---- Output preprocessing of the body shop ------------------------------------------------
enum : PK_TOKEN_t {
    PSB_preprocess_report_no_c = 10182,    // no report of what was changed
    PSB_preprocess_smooth_no_c = 10240,    // surfaces are not smoothed
    PSB_preprocess_simplify_no_c = 10310,  // geometry is not simplified
    PSB_preprocess_split_no_c = 10332,     // faces are not split at discontinuities
    PSB_preprocess_merge_no_c = 10340,     // faces are not merged
};
// Options in their fixed order (version 11); the engine's shape fixer takes the precision and
// the largest tolerance, and the other fields are accepted as given.
struct PSB_BODY_output_preprocess_o_t {
    int o_t_version;  // 11
    int level;
    PK_LOGICAL_t fix_edges;
    double precision;
    PK_LOGICAL_t fix_faces;
    PK_TOKEN_t edge_report;
    PK_LOGICAL_t fix_vertices;
    double vertex_precision;
    PK_LOGICAL_t fix_shells;
    PK_TOKEN_t face_report;
    int reserved[5];
    PK_LOGICAL_t fix_small_faces;
    double small_face_precision;
    PK_LOGICAL_t fix_gaps;
    double max_tolerance;
    PK_TOKEN_t smooth;
    PK_TOKEN_t simplify;
    int reserved_2;
    PK_TOKEN_t split;
    PK_TOKEN_t merge;
};
// Runs the engine's shape fixer over the body in place.
PK_API PK_ERROR_code_t PSB_BODY_output_preprocess(PK_BODY_t body, const PSB_BODY_output_preprocess_o_t* options);

}  // extern "C"
