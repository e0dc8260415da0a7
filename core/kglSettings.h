// Settings (INI) files with the semantics of the Windows profile functions: case-insensitive
// sections and keys, enumeration as double-null-terminated lists, minimal edits that keep every
// other line byte for byte, CR LF line ends on write, LF or CR LF on read, and every
// read-modify-write atomic (temporary file renamed over the old one, writers serialised).
// Files are read as UTF-8 (a byte-order mark is kept), UTF-16 with its mark, or Windows-1252 when
// not valid UTF-8, and written back in the encoding they had. Used by every deliverable, the user
// interface included.
#pragma once

#include <cstdint>

// The value of key in section (surrounding blanks and one pair of matching quotes removed), or
// the default (trailing blanks removed). A null section lists the section names, a null key the
// keys of the section, each followed by a zero, the list by one more; a key listing that comes
// out empty gives the default instead. Returns the characters copied without the final zero; a
// text cut to size returns size - 1, a list cut to size ends with two zeros and returns size - 2,
// as the Windows profile functions do for every buffer size. Nothing is written past size.
uint32_t kglGetPrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                                    char16_t* buffer, uint32_t size, const char16_t* file);
// A decimal or "0x" hexadecimal integer at the start of the value (sign allowed); 0 when the value
// does not start with a number, the default when the key is missing or empty.
int32_t kglGetPrivateProfileInt(const char16_t* section, const char16_t* key, int32_t defaultValue,
                                const char16_t* file);
// Sets key = value in section (created at the end of the file, as is the file). A null value
// deletes the key, a null key the whole section. Returns 1 on success.
int kglWritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                                 const char16_t* file);
