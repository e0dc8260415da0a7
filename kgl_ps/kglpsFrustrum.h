// The frustrum's file entries: every part, schema, journal and report file the kernel reads
// or writes goes through these, named from the kernel's key, guise and format, with a text
// header before the kernel's own bytes. Status codes are the kernel's file statuses.
#pragma once

#include "kgl_ps/kglpsExport.h"

enum : int {
    FRU_status_ok = 0,
    FRU_status_bad_name = 1,     // the whole name does not fit in 255 characters
    FRU_status_not_found = 2,    // the file to read cannot be opened
    FRU_status_eof = 4,
    FRU_status_cannot_open = 10, // too many streams, file not creatable, no memory
    FRU_status_write_fail = 12,
    FRU_status_read_fail = 13,
    FRU_status_close_fail = 14,
    FRU_status_other = 99,       // no such stream, wrong guise or mode, no scratch buffer
};

// Streams open at once, with ids 1 to this.
inline constexpr int FRU_max_streams = 32;

KGLPS_API void FRU_open_for_read(const int* guise, const int* format, const char* name,
                                 const int* nameLength, const int* skipHeader, int* streamId,
                                 int* status);
// Writes go to a private temporary file beside the target, made exclusively under a name
// nobody can plan for, which replaces the target, flushed to disk and with the target's
// permission bits, when the stream is closed with action 1 (any action but 2); action 2 or a
// failed write leave the target as it was. Temporaries that killed saves of the target left
// behind go with the next save.
KGLPS_API void FRU_open_for_write(const int* guise, const int* format, const char* name,
                                  const int* nameLength, const char* header, const int* headerLength,
                                  int* streamId, int* status);
KGLPS_API void FRU_write(const int* guise, const int* streamId, const int* count, const char* bytes,
                         int* status);
KGLPS_API void FRU_read(const int* guise, const int* streamId, const int* maxCount, char* buffer,
                        int* count, int* status);
KGLPS_API void FRU_close(const int* guise, const int* streamId, const int* action, int* status);
KGLPS_API void FRU_files_start(int* status);
KGLPS_API void FRU_files_stop(int* status);

// The name with the extension of the guise and format appended unless it already ends in
// it; into out (at most outSize characters with the terminator). False when it does not fit.
KGLPS_API bool FRU_add_extension(int guise, int format, const char* name, char* out, int outSize);
// Positions the stream after the header's end line; a file without the header is rewound
// to its first byte. The status of a failed line read (4 or 13), else 0.
KGLPS_API int FRU_skip_header(const int* streamId);
// The header lines before the kernel's header text, which is cut after each ';'.
KGLPS_API int FRU_write_header(const int* streamId, const char* header, int headerLength);
