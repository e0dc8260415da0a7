// Part transmission to memory blocks and back, foreign and damaged streams, and scaling
// received parts in place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kits/pk/pk_part.h"

namespace {

void NoStatus(int* status) { *status = 0; }

class PkPart : public ::testing::Test {
protected:
    void SetUp() override {
        PK_SESSION_frustrum_t f{};
        f.session_start = NoStatus;
        ASSERT_EQ(PK_SESSION_register_frustrum(&f), 0);
        PK_SESSION_start_o_t options;
        PK_SESSION_start_o_m(options);
        ASSERT_EQ(PK_SESSION_start(&options), 0);
    }
    void TearDown() override { PK_SESSION_stop(); }

    static int Block(double x, double y, double z) {
        int body = 0;
        EXPECT_EQ(PK_BODY_create_solid_block(x, y, z, nullptr, &body), 0);
        return body;
    }
    static double Volume(int body) {
        double v = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(body, &v), 0);
        return v;
    }
    static int Faces(int body) {
        int n = 0;
        EXPECT_EQ(PK_BODY_ask_faces(body, &n, nullptr), 0);
        return n;
    }
    static std::string Bytes(const PK_MEMORY_block_t& first) {
        std::string out;
        for (const PK_MEMORY_block_t* b = &first; b; b = b->next) out.append(b->bytes, size_t(b->n_bytes));
        return out;
    }
    // Receives the bytes as one block; the parts, or none when the receive fails.
    static std::vector<int> Receive(const std::string& bytes) {
        PK_MEMORY_block_t block{bytes.data(), int(bytes.size()), nullptr};
        PK_PART_receive_o_t options{6, PK_transmit_format_binary_c, PK_LOGICAL_false, PK_receive_native_c,
                                    {}, PK_receive_check_c};
        int n = 0;
        int* parts = nullptr;
        if (PK_PART_receive_b(block, &options, &n, &parts) != PK_ERROR_no_errors) return {};
        std::vector<int> out(parts, parts + n);
        PK_MEMORY_free(parts);
        return out;
    }
    static std::string Transmit(std::vector<int> parts) {
        PK_PART_transmit_o_t options{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0};
        PK_MEMORY_block_t block;
        EXPECT_EQ(PK_PART_transmit_b(int(parts.size()), parts.data(), &options, &block), 0);
        std::string bytes = Bytes(block);
        PK_MEMORY_block_f(&block);
        EXPECT_EQ(block.bytes, nullptr);
        return bytes;
    }
};

TEST_F(PkPart, PartsComeBackWithTheirFacesAndVolumes) {
    const std::string bytes = Transmit({Block(1, 2, 3), Block(2, 2, 2)});
    std::vector<int> parts = Receive(bytes);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(Volume(parts[0]), 6, 1e-9);
    EXPECT_NEAR(Volume(parts[1]), 8, 1e-9);
    EXPECT_EQ(Faces(parts[0]), 6);
}

TEST_F(PkPart, ForeignAndDamagedStreamsMakeNothing) {
    std::string bytes = Transmit({Block(1, 1, 1)});
    std::string foreign = bytes;
    foreign[0] = 'X';
    std::string newer = bytes;
    newer[4] = 2;  // a stream version this kernel does not know
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x20;
    for (const std::string& bad : {foreign, newer, flipped, bytes.substr(0, bytes.size() - 1), std::string()}) {
        EXPECT_TRUE(Receive(bad).empty());
        PK_LOGICAL_t was = 0;
        PK_ERROR_sf_t error{};
        PK_ERROR_ask_last(&was, &error);
        EXPECT_TRUE(was);
    }
}

TEST_F(PkPart, LargeStreamsSpanBlocksThatReceiveAsOneChain) {
    std::vector<int> many;
    for (int i = 0; i < 60; i++) many.push_back(Block(1 + i, 1, 1));
    PK_PART_transmit_o_t options{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0};
    PK_MEMORY_block_t block;
    ASSERT_EQ(PK_PART_transmit_b(int(many.size()), many.data(), &options, &block), 0);
    ASSERT_NE(block.next, nullptr);
    int n = 0;
    int* parts = nullptr;
    ASSERT_EQ(PK_PART_receive_b(block, nullptr, &n, &parts), 0);
    EXPECT_EQ(n, 60);
    PK_MEMORY_free(parts);
    PK_MEMORY_block_f(&block);
}

TEST_F(PkPart, EqualScaleKeepsTheFaceTags) {
    int body = Block(1, 2, 3);
    int n = 0;
    int* before = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &before), 0);
    int transf = 0;
    ASSERT_EQ(PK_TRANSF_create_equal_scale(0.5, &transf), 0);
    ASSERT_EQ(PK_BODY_transform(body, transf, 1e-6), 0);
    EXPECT_NEAR(Volume(body), 6 * 0.125, 1e-9);
    int* after = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &after), 0);
    EXPECT_EQ(std::vector<int>(before, before + n), std::vector<int>(after, after + n));
    PK_MEMORY_free(before);
    PK_MEMORY_free(after);
    EXPECT_EQ(PK_ENTITY_delete(1, &transf), 0);
    EXPECT_NE(PK_TRANSF_create_equal_scale(NAN, &transf), 0);
}

// A quarter turn about z with a scale of 2 and a shift is taken; a shear or a projective row
// is refused.
TEST_F(PkPart, GeneralTransformsTakeOnlyRigidMotionsWithAnEqualScale) {
    int body = Block(1, 2, 3);
    const PK_TRANSF_sf_t turn{{{0, -2, 0, 5}, {2, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
    int transf = 0;
    ASSERT_EQ(PK_TRANSF_create(&turn, &transf), 0);
    ASSERT_EQ(PK_BODY_transform(body, transf, 1e-6), 0);
    EXPECT_NEAR(Volume(body), 6 * 8, 1e-9);
    EXPECT_EQ(PK_ENTITY_delete(1, &transf), 0);
    const PK_TRANSF_sf_t refused[] = {
        {{{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}},
        {{{NAN, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const PK_TRANSF_sf_t& sf : refused) {
        EXPECT_EQ(PK_TRANSF_create(&sf, &transf), PK_ERROR_bad_value);
        EXPECT_EQ(transf, 0);
    }
}

}  // namespace
