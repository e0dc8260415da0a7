// kglString: every change builds a new exact-size buffer through the string's own hooks and
// recomputes the checksum, so a string is always freed by the allocator that made its buffer.
#include "core/kglString.h"

#include <algorithm>
#include <new>

namespace {

// Returns null rather than throwing: for a negative count, and through nothrow new when memory
// runs out, so every caller can test the result.
char16_t* DefaultAlloc(int n)
{
    if (n < 0)
        return nullptr;
    return new (std::nothrow) char16_t[size_t(n)];
}

void DefaultFree(char16_t* buffer) { delete[] buffer; }

// A search result as a position, -1 when nothing was found.
int Position(size_t at) { return at == std::u16string_view::npos ? -1 : int(at); }

// Decides which characters IsIdentifier accepts besides '_', '-' and the blanks it skips.
bool IsLetterOrDigit(char16_t ch)
{
    // OR-ing 0x20 folds ASCII capitals onto lowercase, so one range test covers both cases.
    if (ch < 0x80)
        return (ch >= '0' && ch <= '9') || ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z');
    // In Latin-1 it accepts the feminine and masculine ordinal signs, the micro sign and
    // everything from 0xC0 up, except the multiplication and division signs.
    if (ch < 0x100)
        return ch == 0xAA || ch == 0xB5 || ch == 0xBA || (ch >= 0xC0 && ch != 0xD7 && ch != 0xF7);
    // Above Latin-1 every character counts as a letter, so names in any script are identifiers.
    return true;
}

} // namespace

// Every string that starts here uses the default hooks, including ones built by the delegating
// text and copy constructors.
kglString::kglString() : allocHook(DefaultAlloc), freeHook(DefaultFree) {}

kglString::kglString(const char16_t* text) : kglString() { Set(text); }

kglString::kglString(const kglString& other) : kglString() { Copy(other); }

// A moved buffer keeps the hooks that made it.
kglString::kglString(kglString&& other) noexcept
    : buffer(other.buffer), length(other.length), checksum(other.checksum), allocHook(other.allocHook),
      freeHook(other.freeHook)
{
    // The source is left in the null form, and its destructor then frees nothing.
    other.buffer = nullptr;
    other.length = 0;
    other.checksum = 0;
}

kglString::~kglString() { Free(buffer); }

// All buffers come from the string's own hooks, so the hooks that free a buffer are the ones that
// allocated it.
char16_t* kglString::Alloc(int n) const { return allocHook(n); }

void kglString::Free(char16_t* p) const
{
    if (p)
        freeHook(p);
}

// Any text-changing operation that goes through here swaps buffers only after the new one exists,
// so a failed allocation leaves the old text untouched.
void kglString::Adopt(char16_t* newBuffer, uint32_t newLength)
{
    Free(buffer);
    buffer = newBuffer;
    length = newLength;
    UpdateChecksum();
}

// Sums the code units with unsigned wraparound; "AB" gives 65 + 66 = 131. operator== compares this
// sum before comparing characters.
void kglString::UpdateChecksum()
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i)
        sum += buffer[i];
    checksum = int32_t(sum);
}

void kglString::Empty()
{
    Free(buffer);
    buffer = nullptr;
    length = 0;
    checksum = 0;
}

// On allocation failure it returns 0 and keeps the old text; on success this string keeps its own
// hooks rather than taking the source's.
int kglString::Copy(const kglString& source)
{
    if (&source == this)
        return 1;
    if (!source.buffer) {
        Empty();
        return 1;
    }
    char16_t* copy = Alloc(int(source.length + 1));
    if (!copy)
        return 0;
    // Copies length + 1 units, so the source's terminator comes along.
    std::copy_n(source.buffer, source.length + 1, copy);
    Free(buffer);
    buffer = copy;
    length = source.length;
    checksum = source.checksum;
    return 1;
}

int kglString::Set(const char16_t* text)
{
    // A null pointer gives the null form (no buffer), which differs from an empty text with a
    // buffer.
    if (!text) {
        Empty();
        return 1;
    }
    return Set(std::u16string_view(text));
}

int kglString::Set(std::u16string_view text)
{
    char16_t* copy = Alloc(int(text.size() + 1));
    if (!copy)
        return 0;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    Adopt(copy, uint32_t(text.size()));
    return 1;
}

int kglString::SetAnsi(const char* text)
{
    if (!text) {
        Empty();
        return 1;
    }
    return Set(kglAnsiToUtf16(text));
}

int kglString::SetUtf8(const char* text)
{
    if (!text) {
        Empty();
        return 1;
    }
    return Set(kglUtf8ToUtf16(text));
}

int kglString::SetFromUtf8(std::string_view utf8)
{
    // It skips the work only when a buffer already exists, so a null-form string still gets an
    // empty buffer for empty input.
    if (kglUtf8Equals(utf8, View()) && buffer)
        return 1;
    // Measures the UTF-16 length first, so the text is decoded straight into one exact-size
    // buffer.
    size_t n = kglUtf16Length(utf8);
    char16_t* text = Alloc(int(n + 1));
    if (!text)
        return 0;
    kglUtf8ToUtf16(utf8, text);
    text[n] = 0;
    Adopt(text, uint32_t(n));
    return 1;
}

int kglString::SetFromAnsi(std::string_view ansi)
{
    if (kglAnsiEquals(ansi, View()) && buffer)
        return 1;
    // Each ANSI byte gives exactly one UTF-16 unit, so the byte count is the length.
    char16_t* text = Alloc(int(ansi.size() + 1));
    if (!text)
        return 0;
    kglAnsiToUtf16(ansi, text);
    text[ansi.size()] = 0;
    Adopt(text, uint32_t(ansi.size()));
    return 1;
}

int kglString::SetFill(int n, char16_t ch)
{
    // The old text is dropped before the count is checked, so a negative n leaves an empty string
    // and returns 0.
    Empty();
    if (n < 0)
        return 0;
    char16_t* fill = Alloc(n + 1);
    if (!fill)
        return 0;
    std::fill_n(fill, n, ch);
    fill[n] = 0;
    Adopt(fill, uint32_t(n));
    return 1;
}

kglString& kglString::operator=(const kglString& other)
{
    Copy(other);
    return *this;
}

// The target frees its buffer with its own hook, then takes the source's hooks along with its
// buffer.
kglString& kglString::operator=(kglString&& other) noexcept
{
    if (&other != this) {
        Free(buffer);
        buffer = other.buffer;
        length = other.length;
        checksum = other.checksum;
        allocHook = other.allocHook;
        freeHook = other.freeHook;
        other.buffer = nullptr;
        other.length = 0;
        other.checksum = 0;
    }
    return *this;
}

kglString& kglString::operator=(const char16_t* text)
{
    Set(text);
    return *this;
}

char16_t kglString::GetAt(int i) const
{
    // An out-of-range index or the null form gives 0 instead of failing.
    if (!buffer || i < 0 || uint32_t(i) >= length)
        return 0;
    return buffer[i];
}

// dst must hold length + 1 units; the null form writes just a terminator.
uint32_t kglString::CopyTo(char16_t* dst) const
{
    if (!buffer) {
        dst[0] = 0;
        return 0;
    }
    std::copy_n(buffer, length + 1, dst);
    return length;
}

std::string kglString::ToUtf8() const { return kglUtf16ToUtf8(View()); }

bool kglString::operator==(const kglString& other) const
{
    // The checksum and length reject most unequal strings before any character is compared.
    if (checksum != other.checksum || length != other.length)
        return false;
    // A null-form string equals only another null-form string, not an empty text with a buffer.
    if (!buffer || !other.buffer)
        return !buffer && !other.buffer;
    return std::equal(buffer, buffer + length, other.buffer);
}

bool kglString::EqualsText(const char16_t* text) const
{
    if (!buffer || !text)
        return false;
    return View() == std::u16string_view(text);
}

int kglString::Compare(const kglString& other) const { return kglWcsCmp(buffer, other.buffer); }

int kglString::CompareNoCase(const kglString& other) const { return kglWcsICmp(buffer, other.buffer); }

kglString& kglString::Insert(int pos, const char16_t* text, int n)
{
    if (!text)
        return *this;
    // A negative n measures text up to its terminator, and pos is clamped into 0..length; "abc"
    // with Insert(1, "XY") gives "aXYbc".
    uint32_t count = n < 0 ? kglWcsLen(text) : uint32_t(n);
    uint32_t at = pos < 0 ? 0 : std::min(uint32_t(pos), length);
    char16_t* result = Alloc(int(length + count + 1));
    if (!result)
        return *this;
    std::copy_n(buffer, at, result);
    std::copy_n(text, count, result + at);
    std::copy_n(buffer + at, length - at, result + at + count);
    result[length + count] = 0;
    Adopt(result, length + count);
    return *this;
}

kglString& kglString::Delete(int pos, int n)
{
    // Clamps an oversized count to the tail; in "hello", Delete(3, 10) removes 2 units and leaves
    // "hel".
    if (pos < 0 || uint32_t(pos) >= length || n <= 0)
        return *this;
    uint32_t count = uint32_t(n);
    if (count > length || pos + count > length)
        count = length - pos;
    std::u16string text(View());
    Set(text.erase(pos, count));
    return *this;
}

kglString& kglString::RemoveChar(char16_t ch, int first, int last)
{
    if (first < 0 || uint32_t(first) >= length)
        return *this;
    // last is inclusive; a negative or too-large value runs the range to the end.
    uint32_t end = (last < 0 || uint32_t(last) >= length) ? length : uint32_t(last) + 1;
    std::u16string text;
    for (uint32_t i = 0; i < length; ++i)
        if (i < uint32_t(first) || i >= end || buffer[i] != ch)
            text += buffer[i];
    // The buffer is rebuilt only when something was removed.
    if (text.size() != length)
        Set(text);
    return *this;
}

// Changes the buffer in place, recomputing the checksum only when a unit changed; returns how many
// changed.
int kglString::Replace(char16_t from, char16_t to)
{
    int replaced = 0;
    for (uint32_t i = 0; i < length; ++i)
        if (buffer[i] == from) {
            buffer[i] = to;
            ++replaced;
        }
    if (replaced)
        UpdateChecksum();
    return replaced;
}

kglString& kglString::Append(const char16_t* text)
{
    return text ? Insert(int(length), text, -1) : *this;
}

kglString& kglString::AppendString(const kglString& other)
{
    if (!other.buffer)
        return *this;
    // Appending a string to itself must read the text before the old buffer goes.
    kglString copy(other);
    return Insert(int(length), copy.buffer, int(copy.length));
}

kglString& kglString::AppendChar(char16_t ch)
{
    const char16_t text[2] = {ch, 0};
    return Insert(int(length), text, 1);
}

kglString kglString::operator+(const char16_t* text) const
{
    kglString result(*this);
    result.Append(text);
    return result;
}

kglString kglString::operator+(const kglString& other) const { return Concat(*this, other); }

kglString kglString::Concat(const kglString& a, const kglString& b)
{
    kglString result(a);
    result.AppendString(b);
    return result;
}

kglString kglString::Mid(int pos, int n) const
{
    kglString result;
    if (!buffer || pos < 0 || uint32_t(pos) >= length || n <= 0)
        return result;
    uint32_t count = uint32_t(n);
    // Clamps like Delete: "abcdef" with Mid(2, 3) gives "cde", and with Mid(4, 10) gives "ef".
    if (count > length || pos + count > length)
        count = length - pos;
    result.Set(std::u16string_view(buffer + pos, count));
    return result;
}

void kglString::MakeLower()
{
    if (!buffer)
        return;
    // Folds in place through kglCharLower, which maps one unit to one unit, so the length stays
    // the same and only the checksum needs recomputing.
    std::transform(buffer, buffer + length, buffer, kglCharLower);
    UpdateChecksum();
}

void kglString::MakeUpper()
{
    if (!buffer)
        return;
    std::transform(buffer, buffer + length, buffer, kglCharUpper);
    UpdateChecksum();
}

int kglString::FindChar(char16_t ch, int start) const
{
    // A start at or past the end gives -1 without searching.
    if (!buffer || start < 0 || uint32_t(start) >= length)
        return -1;
    return Position(View().find(ch, size_t(start)));
}

int kglString::Find(const char16_t* text, int start) const
{
    if (!buffer || !text || start < 0 || uint32_t(start) >= length)
        return -1;
    return Position(View().find(text, size_t(start)));
}

int kglString::Find(const kglString& text, int start) const { return text.buffer ? Find(text.buffer, start) : -1; }

int kglString::ReverseFindChar(char16_t ch, int stop) const
{
    if (!buffer)
        return -1;
    // A negative stop searches the whole text; otherwise it finds the last match at or before
    // stop.
    return Position(View().rfind(ch, stop < 0 ? std::u16string_view::npos : size_t(stop)));
}

int kglString::ReverseFind(const char16_t* text, int stop) const
{
    if (!buffer || !text || !*text)
        return -1;
    std::u16string_view pattern(text);
    int found = -1;
    // The scan resumes after each match, so matches never overlap: "aa" in "aaaa" is found at 0
    // and 2, so the result is 2.
    for (size_t at = View().find(pattern); at != std::u16string_view::npos;
         at = View().find(pattern, at + pattern.size())) {
        // Matches starting after stop end the scan, since later ones only lie further right.
        if (stop >= 0 && at > size_t(stop))
            break;
        found = int(at);
    }
    return found;
}

int kglString::FindOneOf(const char16_t* set, int start) const
{
    if (!buffer || !set || start < 0)
        return -1;
    return Position(View().find_first_of(set, size_t(start)));
}

int kglString::ReverseFindOneOf(const char16_t* set, int stop) const
{
    if (!buffer || !set)
        return -1;
    return Position(View().find_last_of(set, stop < 0 ? std::u16string_view::npos : size_t(stop)));
}

int kglString::FindNoneOf(const char16_t* set, int start) const
{
    if (!buffer || !set || start < 0)
        return -1;
    return Position(View().find_first_not_of(set, size_t(start)));
}

int kglString::ReverseFindNoneOf(const char16_t* set, int stop) const
{
    if (!buffer || !set)
        return -1;
    return Position(View().find_last_not_of(set, stop < 0 ? std::u16string_view::npos : size_t(stop)));
}

bool kglString::IsIdentifier() const
{
    // Spaces are skipped, but a text of only spaces, or an empty one, is no identifier; "my
    // part-2" is one.
    bool allBlank = true;
    for (char16_t ch : View()) {
        if (ch == ' ')
            continue;
        allBlank = false;
        if (!IsLetterOrDigit(ch) && ch != '_' && ch != '-')
            return false;
    }
    return !allBlank;
}

kglUtf8ToWide::kglUtf8ToWide(const char* utf8)
{
    if (!utf8)
        return;
    std::u16string wide = kglUtf8ToUtf16(utf8);
    // The UTF-8 byte count plus one bounds the UTF-16 units, since no unit needs fewer than one
    // byte.
    count = int(std::char_traits<char>::length(utf8) + 1);
    buffer = new char16_t[size_t(count)];
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
}

kglUtf8ToWide::~kglUtf8ToWide() { delete[] buffer; }

kglWideToUtf8::kglWideToUtf8(const char16_t* wide)
{
    if (!wide)
        return;
    std::string utf8 = kglUtf16ToUtf8(wide);
    // A UTF-16 unit needs at most three UTF-8 bytes and a surrogate pair four, so four per unit
    // plus a terminator always fits.
    size = int(4 * kglWcsLen(wide) + 1);
    buffer = new (std::nothrow) char[size_t(size)];
    if (!buffer) {
        // On allocation failure, Get returns null and Size returns 0.
        size = 0;
        return;
    }
    std::copy(utf8.begin(), utf8.end(), buffer);
    buffer[utf8.size()] = 0;
}

kglWideToUtf8::~kglWideToUtf8() { delete[] buffer; }

int kglWcsCmp(const char16_t* a, const char16_t* b)
{
    // A null text sorts before any non-null one; two nulls are equal.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    for (; *a && *a == *b; ++a, ++b) {
    }
    return int(*a) - int(*b);
}

int kglWcsICmp(const char16_t* a, const char16_t* b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    for (;; ++a, ++b) {
        int ca = kglCharLower(*a), cb = kglCharLower(*b);
        // The loop stops at the first difference or when both folded units are the terminator.
        if (ca != cb || !ca)
            return ca - cb;
    }
}

char16_t* kglWcsCopy(char16_t* dst, const char16_t* src, uint32_t n)
{
    if (!dst)
        return nullptr;
    if (!src) {
        dst[0] = 0;
        return dst;
    }
    // n of 0 copies the whole text; any other n copies at most n units.
    if (n == 0) {
        std::copy_n(src, kglWcsLen(src) + 1, dst);
        return dst;
    }
    uint32_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
    // Also writes dst[n], so the buffer must hold n + 1 units.
    dst[n] = 0;
    return dst;
}

char16_t* kglWcsCat(char16_t* dst, const char16_t* src)
{
    if (dst && src)
        std::copy_n(src, kglWcsLen(src) + 1, dst + kglWcsLen(dst));
    return dst;
}

uint32_t kglWcsLen(const char16_t* text) { return text ? uint32_t(std::char_traits<char16_t>::length(text)) : 0; }
