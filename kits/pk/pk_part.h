// The solid kernel's part transmission: parts written to memory blocks in the kernel's own
// versioned stream and received back, and the transforms applied to received parts.
#pragma once

#include "kits/pk/pk.h"

extern "C" {

typedef PK_ENTITY_t PK_TRANSF_t;
enum : PK_CLASS_t { PK_CLASS_transf = 5009 };

enum : PK_TOKEN_t {
    PK_transmit_format_binary_c = 18222,  // the only format transmitted and received
    PK_receive_native_c = 23440,          // only streams of this kernel are received
    PK_receive_check_c = 25100,           // received parts are checked for the stream's sums
};
enum : PK_ERROR_code_t {
    PK_ERROR_bad_stream = 34,  // the blocks hold no stream of this kernel, or a damaged one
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
    PK_TOKEN_t transmit_format;  // PK_transmit_format_binary_c
    PK_LOGICAL_t as_is;        // the parts as they are, without a check first
    int transmit_version;      // 0: the current stream version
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

// A transform that scales equally by factor about the origin.
PK_API PK_ERROR_code_t PK_TRANSF_create_equal_scale(double factor, PK_TRANSF_t* transf);
// Applies the transform to the body in place; its faces, edges and vertices keep their tags.
PK_API PK_ERROR_code_t PK_BODY_transform(PK_BODY_t body, PK_TRANSF_t transf, double tolerance);

// ---- General transforms ---------------------------------------------------------------
// Column vectors: matrix[i][3] is the translation, matrix[3] is (0, 0, 0, 1).
struct PK_TRANSF_sf_t {
    double matrix[4][4];
};
// A transform from the matrix; one that is not a rigid motion with an equal scale, or that
// holds values that are not finite, fails with PK_ERROR_bad_value.
PK_API PK_ERROR_code_t PK_TRANSF_create(const PK_TRANSF_sf_t* sf, PK_TRANSF_t* transf);

}  // extern "C"
