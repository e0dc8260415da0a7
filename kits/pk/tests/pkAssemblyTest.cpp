// Points combined into one body, assemblies placed by transforms, and parts written through
// the frustrum's file entries: the text form, the placed bodies of an assembly, and a failed
// write closed with the delete action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kits/pk/pk_part.h"

namespace {

// A frustrum whose files are strings; a write fails when asked.
struct Files {
    std::string name, bytes;
    int format = 0, closeAction = 0;
    bool failWrite = false;
};
Files files;

void NoStatus(int* status) { *status = 0; }
void OpenWrite(const int*, const int* format, const char* name, const int* length, const char*, const int*,
               int* stream, int* status)
{
    files.name.assign(name, size_t(*length));
    files.format = *format;
    files.bytes.clear();
    *stream = 1;
    *status = 0;
}
void Write(const int*, const int*, const int* count, const char* bytes, int* status)
{
    files.bytes.append(bytes, size_t(*count));
    *status = files.failWrite ? 12 : 0;
}
void Close(const int*, const int*, const int* action, int* status)
{
    files.closeAction = *action;
    *status = 0;
}

class PkAssembly : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = Files();
        PK_SESSION_frustrum_t f{};
        f.session_start = NoStatus;
        f.open_write = OpenWrite;
        f.write = Write;
        f.close = Close;
        ASSERT_EQ(PK_SESSION_register_frustrum(&f), 0);
        PK_SESSION_start_o_t options;
        PK_SESSION_start_o_m(options);
        ASSERT_EQ(PK_SESSION_start(&options), 0);
    }
    void TearDown() override { PK_SESSION_stop(); }

    static int Block(double x, double y, double z)
    {
        int body = 0;
        EXPECT_EQ(PK_BODY_create_solid_block(x, y, z, nullptr, &body), 0);
        return body;
    }
    static std::vector<int> Vertices(int body)
    {
        int n = 0;
        int* items = nullptr;
        EXPECT_EQ(PK_BODY_ask_vertices(body, &n, &items), 0);
        std::vector<int> out(items, items + n);
        PK_MEMORY_free(items);
        return out;
    }
    static PK_VECTOR_t At(int vertex)
    {
        int point = 0;
        PK_POINT_sf_t sf{};
        EXPECT_EQ(PK_VERTEX_ask_point(vertex, &point), 0);
        EXPECT_EQ(PK_POINT_ask(point, &sf), 0);
        return sf.position;
    }
    static std::string Memory(const std::vector<int>& parts)
    {
        PK_MEMORY_block_t chain{};
        PK_PART_transmit_o_t options{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0};
        EXPECT_EQ(PK_PART_transmit_b(int(parts.size()), parts.data(), &options, &chain), 0);
        std::string out;
        for (const PK_MEMORY_block_t* b = &chain; b; b = b->next)
            out.append(b->bytes, size_t(b->n_bytes));
        PK_MEMORY_block_f(&chain);
        return out;
    }
};

TEST_F(PkAssembly, PointsCombineIntoOneBodyKeepingTheirVertices)
{
    std::vector<int> bodies, vertices;
    for (double x : {0.0, 1.0, 2.0}) {
        PK_POINT_sf_t sf{{{x, 0, 0}}};
        int point = 0, body = 0;
        ASSERT_EQ(PK_POINT_create(&sf, &point), 0);
        ASSERT_EQ(PK_POINT_make_minimum_body(point, &body), 0);
        bodies.push_back(body);
        vertices.push_back(Vertices(body)[0]);
    }
    int n = 0;
    int* regions = nullptr;
    ASSERT_EQ(PK_BODY_ask_regions(bodies[0], &n, &regions), 0);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(PK_REGION_combine_bodies(regions[0], 2, bodies.data() + 1), 0);
    PK_MEMORY_free(regions);
    EXPECT_EQ(Vertices(bodies[0]), vertices);
    EXPECT_EQ(At(vertices[2]).coord[0], 2.0);
    PK_LOGICAL_t is = 1;
    PK_ENTITY_is(bodies[1], &is);
    EXPECT_FALSE(is);
    PK_TOKEN_t type = 0;
    PK_BODY_ask_type(bodies[0], &type);
    EXPECT_EQ(type, PK_BODY_type_acorn_c);

    PK_POINT_sf_t bad{{{0, 0, 1.0 / 0.0}}};
    int point = 0;
    EXPECT_NE(PK_POINT_create(&bad, &point), 0);
}

TEST_F(PkAssembly, TextFilesHoldTheStreamInHexadecimal)
{
    const int body = Block(1, 2, 3);
    PK_PART_transmit_o_t options{3, PK_transmit_format_text_c, PK_LOGICAL_true, 0};
    ASSERT_EQ(PK_PART_transmit(1, &body, "key", &options), 0);
    EXPECT_EQ(files.name, "key");
    EXPECT_EQ(files.closeAction, PK_FRU_close_keep);
    std::string decoded;
    for (size_t i = 0; i < files.bytes.size();) {
        if (files.bytes[i] == '\n') {
            ++i;
            continue;
        }
        decoded += char(std::stoi(files.bytes.substr(i, 2), nullptr, 16));
        i += 2;
    }
    EXPECT_EQ(decoded, Memory({body}));
    EXPECT_EQ(files.bytes.find_first_not_of("0123456789ABCDEF\n"), std::string::npos);
}

TEST_F(PkAssembly, AnAssemblyIsWrittenAsItsPlacedBodies)
{
    const int body = Block(1, 1, 1);
    int assembly = 0, instance = 0, turn = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&assembly), 0);
    ASSERT_EQ(PK_INSTANCE_create(assembly, body, &instance), 0);
    const PK_VECTOR_t origin{{0, 0, 0}}, xAxis{{1, 0, 0}};
    ASSERT_EQ(PK_TRANSF_create_rotation(&origin, &xAxis, -1.5707963267948966, &turn), 0);
    ASSERT_EQ(PK_ASSEMBLY_transform(assembly, turn), 0);
    PK_PART_transmit_o_t options{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0};
    ASSERT_EQ(PK_PART_transmit(1, &assembly, "assembly", &options), 0);

    int copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(body, &copy), 0);
    ASSERT_EQ(PK_BODY_transform(copy, turn, 1e-6), 0);
    EXPECT_EQ(files.bytes, Memory({copy}));
    EXPECT_EQ(files.bytes == Memory({body}), false);

    // Deleting the instance leaves the assembly empty; deleting the assembly takes the rest.
    ASSERT_EQ(PK_ENTITY_delete(1, &instance), 0);
    int n = -1;
    ASSERT_EQ(PK_ASSEMBLY_ask_instances(assembly, &n, nullptr), 0);
    EXPECT_EQ(n, 0);
    EXPECT_NE(PK_PART_transmit(1, &turn, "transform", &options), 0);
}

TEST_F(PkAssembly, AFailedWriteClosesWithTheDeleteAction)
{
    const int body = Block(1, 1, 1);
    files.failWrite = true;
    PK_PART_transmit_o_t options{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0};
    EXPECT_EQ(PK_PART_transmit(1, &body, "broken", &options), PK_ERROR_file_failed);
    EXPECT_EQ(files.closeAction, PK_FRU_close_delete);
}

}  // namespace
