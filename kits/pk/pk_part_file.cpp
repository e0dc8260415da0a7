// Part files: the transmit stream written and read through the frustrum's file entries, which
// name the file from the key and format and put their header before the stream.
#include <string>
#include <vector>

#include "kits/pk/pk_occt.h"
#include "kits/pk/pk_part.h"
#include "kits/pk/pk_stream.h"

namespace pk {
namespace {

// The frustrum reads a text stream a line at a time, a binary one a block at a time.
constexpr int kChunk = 1 << 16;
// Part files beyond this size are refused before they are read into memory.
constexpr size_t kMaxFile = size_t(1) << 31;

enum class Format { none, text, binary };

Format FormatOf(PK_TOKEN_t f) {
    return f == PK_transmit_format_text_c ? Format::text
           : f == PK_transmit_format_binary_c || f == PK_transmit_format_xt_binary_c ? Format::binary
                                                                                     : Format::none;
}

int FruFormat(Format f) { return f == Format::text ? PK_FRU_format_text : PK_FRU_format_binary; }

const PK_SESSION_frustrum_t* FileEntries() {
    static PK_SESSION_frustrum_t f;
    PK_SESSION_ask_frustrum(&f);
    return f.open_read && f.open_write && f.read && f.write && f.close ? &f : nullptr;
}

// Writes the stream to a stream the frustrum opened; false on the first failed write.
bool WriteAll(const PK_SESSION_frustrum_t& f, int stream, const std::string& bytes) {
    const int guise = PK_FRU_guise_transmit;
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
        const int n = int(std::min(bytes.size() - at, size_t(kChunk)));
        int status = 0;
        f.write(&guise, &stream, &n, bytes.data() + at, &status);
        if (status != 0) return false;
    }
    return true;
}

// Reads the stream to its end; false on a read failure or a file beyond kMaxFile.
bool ReadAll(const PK_SESSION_frustrum_t& f, int stream, std::string& bytes) {
    const int guise = PK_FRU_guise_transmit, max = kChunk;
    std::vector<char> buffer(static_cast<size_t>(kChunk));
    for (;;) {
        int count = 0, status = 0;
        f.read(&guise, &stream, &max, buffer.data(), &count, &status);
        if (status == 4) return true;  // end of file
        if (status != 0 || count < 0 || count > max || bytes.size() + size_t(count) > kMaxFile) return false;
        bytes.append(buffer.data(), size_t(count));
    }
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_PART_transmit(int n_parts, const PK_PART_t* parts, const char* key,
                                 const PK_PART_transmit_o_t* options) {
    const char* name = "PK_PART_transmit";
    PK_ENTRY(name);
    const Format format = FormatOf(options ? options->transmit_format : PK_transmit_format_binary_c);
    if (n_parts <= 0 || !parts || !key || !*key || format == Format::none) return Fail(name, PK_ERROR_bad_value);
    const PK_SESSION_frustrum_t* f = FileEntries();
    if (!f) return Fail(name, PK_ERROR_no_frustrum);
    for (int i = 0; i < n_parts; ++i) {
        const Entity* e = Find(parts[i]);
        if (!e || (e->cls != PK_CLASS_body && e->cls != PK_CLASS_assembly))
            return Fail(name, e ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, parts[i]);
    }
    std::string stream;
    PK_ERROR_code_t code = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        const StreamForm form = format == Format::text ? StreamForm::text : StreamForm::binary;
        return EncodeParts(n_parts, parts, form, stream) ? PK_ERROR_no_errors : Fail(name, PK_ERROR_geometry_failed);
    });
    if (code) return code;

    const int guise = PK_FRU_guise_transmit, fruFormat = FruFormat(format);
    const int keyLength = int(std::string(key).size());
    static const char header[] = "CONTENT=transmit;SCHEMA=OPKS;";
    const int headerLength = int(sizeof header - 1);
    int id = -1, status = 0;
    f->open_write(&guise, &fruFormat, key, &keyLength, header, &headerLength, &id, &status);
    if (status != 0) return Fail(name, PK_ERROR_file_failed);
    const bool written = WriteAll(*f, id, stream);
    const int action = written ? PK_FRU_close_keep : PK_FRU_close_delete;
    f->close(&guise, &id, &action, &status);
    return written && status == 0 ? PK_ERROR_no_errors : Fail(name, PK_ERROR_file_failed);
}

PK_ERROR_code_t PK_PART_receive(const char* key, const PK_PART_receive_o_t* options, int* n_parts,
                                PK_PART_t** parts) {
    const char* name = "PK_PART_receive";
    PK_ENTRY(name);
    if (!n_parts || !parts) return Fail(name, PK_ERROR_bad_value);
    *n_parts = 0;
    *parts = nullptr;
    const Format format = FormatOf(options ? options->transmit_format : PK_transmit_format_binary_c);
    if (!key || !*key || format == Format::none) return Fail(name, PK_ERROR_bad_value);
    const PK_SESSION_frustrum_t* f = FileEntries();
    if (!f) return Fail(name, PK_ERROR_no_frustrum);

    const int guise = PK_FRU_guise_transmit, fruFormat = FruFormat(format), skipHeader = 1;
    const int keyLength = int(std::string(key).size());
    int id = -1, status = 0;
    f->open_read(&guise, &fruFormat, key, &keyLength, &skipHeader, &id, &status);
    if (status != 0) {
        if (id > 0) f->close(&guise, &id, &skipHeader, &status);
        return Fail(name, PK_ERROR_file_not_found);
    }
    std::string stream;
    const bool read = ReadAll(*f, id, stream);
    const int action = PK_FRU_close_keep;
    f->close(&guise, &id, &action, &status);
    if (!read) return Fail(name, PK_ERROR_file_failed);
    return ReceiveParts(name, stream, n_parts, parts);
}
