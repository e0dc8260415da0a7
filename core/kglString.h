// kglString: the wide string of every name, path and text, with its character-sum checksum and
// its own allocate and free functions; UTF-8 and ANSI (Windows-1252) conversions; wide C-string
// helpers and the case folding used by every case-insensitive comparison.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

// Allocates a buffer of n characters (null when n is negative or memory runs out) and releases one.
using kglStringAllocHook = char16_t* (*)(int n);
using kglStringFreeHook = void (*)(char16_t* buffer);

class kglString {
public:
    kglString();
    kglString(const char16_t* text);
    kglString(const kglString& other);
    kglString(kglString&& other) noexcept;
    ~kglString();

    char16_t* Alloc(int n) const;
    void Free(char16_t* buffer) const;

    void Empty();
    int Copy(const kglString& source);
    int Set(const char16_t* text);
    int Set(std::u16string_view text);
    int SetAnsi(const char* text);
    int SetUtf8(const char* text);
    // The decoded bytes with one allocation, and none when the text is already that text.
    int SetFromUtf8(std::string_view utf8);
    int SetFromAnsi(std::string_view ansi);
    int SetFill(int n, char16_t ch);
    kglString& operator=(const kglString& other);
    kglString& operator=(kglString&& other) noexcept;
    kglString& operator=(const char16_t* text);

    const char16_t* GetBuffer() const { return buffer; }
    uint32_t GetLength() const { return length; }
    int32_t GetChecksum() const { return checksum; }
    bool IsEmpty() const { return length == 0; }
    char16_t GetAt(int i) const;
    uint32_t CopyTo(char16_t* dst) const;
    // The text, or an empty view for the null form.
    std::u16string_view View() const { return buffer ? std::u16string_view(buffer, length) : std::u16string_view(); }
    std::string ToUtf8() const;

    bool operator==(const kglString& other) const;
    bool operator!=(const kglString& other) const { return !(*this == other); }
    bool EqualsText(const char16_t* text) const;
    bool operator!=(const char16_t* text) const { return !EqualsText(text); }
    int Compare(const kglString& other) const;
    int CompareNoCase(const kglString& other) const;

    kglString& Insert(int pos, const char16_t* text, int n = -1);
    kglString& Delete(int pos, int n);
    kglString& RemoveChar(char16_t ch, int first = 0, int last = -1);
    int Replace(char16_t from, char16_t to);
    kglString& Append(const char16_t* text);
    kglString& AppendString(const kglString& other);
    kglString& AppendChar(char16_t ch);
    kglString& operator+=(const char16_t* text) { return Append(text); }
    kglString& operator+=(const kglString& other) { return AppendString(other); }
    kglString operator+(const char16_t* text) const;
    kglString operator+(const kglString& other) const;
    static kglString Concat(const kglString& a, const kglString& b);
    kglString Mid(int pos, int n) const;
    void MakeLower();
    void MakeUpper();

    int FindChar(char16_t ch, int start = 0) const;
    int Find(const char16_t* text, int start = 0) const;
    int Find(const kglString& text, int start = 0) const;
    int ReverseFindChar(char16_t ch, int stop = -1) const;
    int ReverseFind(const char16_t* text, int stop = -1) const;
    int FindOneOf(const char16_t* set, int start = 0) const;
    int ReverseFindOneOf(const char16_t* set, int stop = -1) const;
    int FindNoneOf(const char16_t* set, int start = 0) const;
    int ReverseFindNoneOf(const char16_t* set, int stop = -1) const;
    bool IsIdentifier() const;

    // Splits "name.ext<index>" into its extension (dot included), the name without the index
    // suffix, and the index (-1 when absent or empty).
    static void SplitNameIndex(const kglString& name, kglString& extOut, kglString& nameOut, int& indexOut);

private:
    // Takes a new buffer of exactly n characters (terminator included) as the text.
    void Adopt(char16_t* newBuffer, uint32_t newLength);
    void UpdateChecksum();

    char16_t* buffer = nullptr;
    uint32_t length = 0;
    int32_t checksum = 0;
    kglStringAllocHook allocHook;
    kglStringFreeHook freeHook;
};

// Conversion holders: a temporary buffer converted from one encoding, released with the holder.
class kglUtf8ToWide {
public:
    explicit kglUtf8ToWide(const char* utf8);
    ~kglUtf8ToWide();
    kglUtf8ToWide(const kglUtf8ToWide&) = delete;
    kglUtf8ToWide& operator=(const kglUtf8ToWide&) = delete;
    const char16_t* Get() const { return buffer; }
    int Count() const { return count; }

private:
    int count = 0;
    char16_t* buffer = nullptr;
};

class kglWideToUtf8 {
public:
    explicit kglWideToUtf8(const char16_t* wide);
    ~kglWideToUtf8();
    kglWideToUtf8(const kglWideToUtf8&) = delete;
    kglWideToUtf8& operator=(const kglWideToUtf8&) = delete;
    const char* Get() const { return buffer; }
    int Size() const { return size; }

private:
    int size = 0;
    char* buffer = nullptr;
};

// Whole-text conversions. Malformed UTF-8 gives U+FFFD per bad sequence; unpaired surrogates are
// written as U+FFFD. ANSI is Windows-1252 (its five unassigned bytes map to the same C1 codes).
std::u16string kglUtf8ToUtf16(std::string_view utf8);
std::string kglUtf16ToUtf8(std::u16string_view wide);
std::u16string kglAnsiToUtf16(std::string_view ansi);
// Characters without a Windows-1252 byte become '?'.
std::string kglUtf16ToAnsi(std::u16string_view wide);
bool kglIsValidUtf8(std::string_view bytes);
// The same conversions into a caller's buffer, for readers that decode straight from a file's
// bytes: the length first, then the units (no terminator), and a comparison that needs no buffer.
size_t kglUtf16Length(std::string_view utf8);
void kglUtf8ToUtf16(std::string_view utf8, char16_t* out);
void kglAnsiToUtf16(std::string_view ansi, char16_t* out);
bool kglUtf8Equals(std::string_view utf8, std::u16string_view wide);
bool kglAnsiEquals(std::string_view ansi, std::u16string_view wide);
size_t kglUtf8Length(std::u16string_view wide);
void kglUtf16ToUtf8(std::u16string_view wide, char* out);

// Case folding over ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
char16_t kglCharLower(char16_t ch);
char16_t kglCharUpper(char16_t ch);
// Case-insensitive code-unit comparison of two texts (null sorts first); negative, 0 or positive.
int kglWcsICmp(const char16_t* a, const char16_t* b);
int kglWcsCmp(const char16_t* a, const char16_t* b);

char16_t* kglWcsCopy(char16_t* dst, const char16_t* src, uint32_t n = 0);
char16_t* kglWcsCat(char16_t* dst, const char16_t* src);
uint32_t kglWcsLen(const char16_t* text);
// Every deliverable is built with wide text, so both conversions are the identity.
inline const char16_t* kglTextToWide(const char16_t* text) { return text; }
inline const char16_t* kglWideToText(const char16_t* text) { return text; }

// printf over wide text: the format and every %s / %ls / %S argument are char16_t texts, %hs is a
// narrow UTF-8 text; other conversions follow C printf. Returns the formatted text.
std::u16string kglFormatWide(const char16_t* format, ...);
std::u16string kglFormatWideV(const char16_t* format, va_list args);
