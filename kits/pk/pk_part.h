// The solid kernel's part transmission: parts written to memory blocks in the kernel's own
// versioned stream and received back, and the transforms applied to received parts.
#pragma once

#include "kits/pk/pk.h"

extern "C" {

typedef PK_ENTITY_t PK_TRANSF_t;
enum : PK_CLASS_t { PK_CLASS_transf = 5009 };

enum : PK_TOKEN_t {
    PK_transmit_format_text_c = 18220,    // files only: the stream's text form
    PK_transmit_format_xt_binary_c = 18221,  // files only: the binary form, as 18222
    PK_transmit_format_binary_c = 18222,  // the binary form, the only one of memory blocks
    PK_receive_native_c = 23440,          // only streams of this kernel are received
    PK_receive_check_c = 25100,           // received parts are checked for the stream's sums
};
enum : PK_ERROR_code_t {
    PK_ERROR_bad_stream = 34,  // the blocks hold no stream of this kernel, or a damaged one
    PK_ERROR_file_not_found = 35,  // the frustrum could not open the part file
    PK_ERROR_file_failed = 40,     // the frustrum failed to read, write or close the part file
};

// One block of transmitted bytes; the blocks of a transmission are chained through next.
struct PK_MEMORY_block_t {
    const char* bytes;
    int n_bytes;
    PK_MEMORY_block_t* next;
};
// Frees the bytes of every block of the chain and every block after the first, which stays
// the caller's.
PK_API void PK_MEMORY_block_f(PK_MEMORY_block_t* block);

struct PK_PART_transmit_o_t {
    int o_t_version;           // 3
    PK_TOKEN_t transmit_format;  // PK_transmit_format_binary_c (or _text_c for files)
    PK_LOGICAL_t as_is;        // the parts as they are, without a check first
    int transmit_version;      // 0: the current stream version
    PK_LOGICAL_t user_fields = PK_LOGICAL_false;  // entity user fields are not written
    int reserved = 0;
};
struct PK_PART_receive_o_t {
    int o_t_version;             // 6
    PK_TOKEN_t transmit_format;  // PK_transmit_format_binary_c
    PK_LOGICAL_t receive_user_fields;
    PK_TOKEN_t origin;           // PK_receive_native_c
    int reserved[4];
    PK_TOKEN_t check;            // PK_receive_check_c
};

// The parts (bodies) into a chain of blocks whose first block is *block; the chain is the
// caller's to free with PK_MEMORY_block_f.
PK_API PK_ERROR_code_t PK_PART_transmit_b(int n_parts, const PK_PART_t* parts,
                                          const PK_PART_transmit_o_t* options,
                                          PK_MEMORY_block_t* block);
// New parts from a chain of blocks; *parts comes from PK_MEMORY_alloc. A stream of another
// kernel or version, or a damaged one, fails with PK_ERROR_bad_stream and makes nothing.
PK_API PK_ERROR_code_t PK_PART_receive_b(PK_MEMORY_block_t block, const PK_PART_receive_o_t* options,
                                         int* n_parts, PK_PART_t** parts);

// The parts into the part file of the key, through the frustrum's file entries (guise
// transmit, text or binary by the format); an assembly goes with its instances, their
// transforms and attributes and every part it holds. A failed transmission closes the file with
// the delete action, so an older file of that name stays as it was.
PK_API PK_ERROR_code_t PK_PART_transmit(int n_parts, const PK_PART_t* parts, const char* key,
                                        const PK_PART_transmit_o_t* options);
// New parts from the part file of the key, read through the frustrum's file entries with the
// header skipped: the parts no received assembly holds; *parts comes from PK_MEMORY_alloc. A missing file fails with
// PK_ERROR_file_not_found, a file this kernel did not write with PK_ERROR_bad_stream, and
// neither makes anything.
PK_API PK_ERROR_code_t PK_PART_receive(const char* key, const PK_PART_receive_o_t* options, int* n_parts,
                                       PK_PART_t** parts);

// A transform that scales equally by factor about the origin.
PK_API PK_ERROR_code_t PK_TRANSF_create_equal_scale(double factor, PK_TRANSF_t* transf);
// Applies the transform to the body in place; its faces, edges and vertices keep their tags.
PK_API PK_ERROR_code_t PK_BODY_transform(PK_BODY_t body, PK_TRANSF_t transf, double tolerance);

// ---- Part files, assemblies and their transforms ------------------------------------------
// A rotation by angle (radians, right-handed) about the axis through position along axis.
PK_API PK_ERROR_code_t PK_TRANSF_create_rotation(const PK_VECTOR_t* position, const PK_VECTOR_t* axis,
                                                 double angle, PK_TRANSF_t* transf);
// The point image of the transform.
PK_API PK_ERROR_code_t PK_TRANSF_apply(PK_TRANSF_t transf, const PK_VECTOR_t* point, PK_VECTOR_t* image);

struct PK_INSTANCE_sf_t {
    PK_ASSEMBLY_t assembly;
    PK_PART_t part;
    PK_TRANSF_t transf;  // 0: the identity
};
PK_API PK_ERROR_code_t PK_INSTANCE_ask(PK_INSTANCE_t instance, PK_INSTANCE_sf_t* sf);
// The assembly's instances in creation order; the array comes from PK_MEMORY_alloc.
PK_API PK_ERROR_code_t PK_ASSEMBLY_ask_instances(PK_ASSEMBLY_t assembly, int* n_instances,
                                                 PK_INSTANCE_t** instances);
// Every instance of the assembly is moved by the transform after its own.
PK_API PK_ERROR_code_t PK_ASSEMBLY_transform(PK_ASSEMBLY_t assembly, PK_TRANSF_t transf);
// The transform as a 4 x 4 matrix acting on column vectors: rotation and scale in rows and
// columns 0-2, the translation in column 3, row 3 (0, 0, 0, 1).
struct PK_TRANSF_sf_t {
    double matrix[4][4];
};
PK_API PK_ERROR_code_t PK_TRANSF_ask(PK_TRANSF_t transf, PK_TRANSF_sf_t* sf);
// The part and the transform (0: the identity) of each instance, in creation order; both
// arrays from PK_MEMORY_alloc.
PK_API PK_ERROR_code_t PK_ASSEMBLY_ask_parts_transfs(PK_ASSEMBLY_t assembly, int* n_parts, PK_PART_t** parts,
                                                     PK_TRANSF_t** transfs);
// A transform from the matrix (laid out as PK_TRANSF_ask answers it); one that is not a rigid motion with an equal scale, or that
// holds values that are not finite, fails with PK_ERROR_bad_value.
PK_API PK_ERROR_code_t PK_TRANSF_create(const PK_TRANSF_sf_t* sf, PK_TRANSF_t* transf);

}  // extern "C"
