// Entity names, colours, the description index and class names.
#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/tests/kglpsTestSession.h"

namespace {

using KglpsAttribs = kglpsSessionTest;

// Builds a kglString from UTF-16 text, so non-ASCII names such as the umlaut reach the name
// functions intact.
kglString Text(const char16_t* text) { return kglString(text); }

// With setUnicode set to 1, the name comes back through the unicode attribute.
TEST_F(KglpsAttribs, NamesRoundTripAsUnicodeOrUtf8)
{
    int body = Block(1, 1, 1);
    kglString name;
    ASSERT_EQ(kglpsUtils::SetEntityName(body, Text(u"Träger 1"), 1), 1);
    ASSERT_EQ(kglpsUtils::GetEntityName(body, name), 1);
    EXPECT_EQ(name, Text(u"Träger 1"));

    // Without the unicode name the UTF-8 bytes of the 8-bit name read back as the same text.
    ASSERT_EQ(kglpsUtils::SetEntityName(body, Text(u"Träger 2"), 0), 1);
    // Checks that setUnicode 0 removed the unicode name attribute, so the read below has to go
    // through the 8-bit UTF-8 name.
    int uname = 0, found = 0, attrib = 0;
    PK_ATTDEF_find("SDL/TYSA_UNAME", &uname);
    PK_ENTITY_ask_first_attrib(body, uname, &found, &attrib);
    EXPECT_FALSE(found);
    ASSERT_EQ(kglpsUtils::GetEntityName(body, name), 1);
    EXPECT_EQ(name, Text(u"Träger 2"));

    // Entity 0 answers 1 with an empty name, while a fresh block with no name attribute answers 0.
    EXPECT_EQ(kglpsUtils::GetEntityName(0, name), 1);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(kglpsUtils::GetEntityName(Block(1, 1, 1), name), 0);
}

// A unit block has 6 faces and 12 edges, and each must carry the colour attribute. Reading back
// gives w as 1 rather than the 0.5 that was passed in, because alpha is not stored and the read
// starts from opaque black.
TEST_F(KglpsAttribs, BodyColourGoesOnEveryFaceAndEdge)
{
    int box = Block(1, 1, 1);
    ASSERT_EQ(kglpsUtils::SetEntityColor(box, kglVector4(0.2, 0.4, 0.6, 0.5)), 1);
    int colour = 0;
    PK_ATTDEF_find("SDL/TYSA_COLOUR", &colour);
    std::vector<int> faces = List(PK_BODY_ask_faces, box), edges = List(PK_BODY_ask_edges, box);
    EXPECT_EQ(faces.size(), 6u);
    EXPECT_EQ(edges.size(), 12u);
    for (const std::vector<int>* list : {&faces, &edges})
        for (int topol : *list) {
            PK_LOGICAL_t found = 0;
            int attrib = 0;
            PK_ENTITY_ask_first_attrib(topol, colour, &found, &attrib);
            EXPECT_TRUE(found) << topol;
        }
    // Filled with 9s so the test shows that every component gets overwritten.
    kglVector4 back(9, 9, 9, 9);
    ASSERT_EQ(kglpsUtils::GetEntityColor(box, back), 1);
    EXPECT_DOUBLE_EQ(back.x, 0.2);
    EXPECT_DOUBLE_EQ(back.y, 0.4);
    EXPECT_DOUBLE_EQ(back.z, 0.6);
    EXPECT_DOUBLE_EQ(back.w, 1.0);
    EXPECT_EQ(kglpsUtils::GetEntityColor(faces[0], back), 0);  // only bodies answer
}

// A body with only the body-level colour attribute still answers with that colour; a block with
// neither colour answers 0 and leaves opaque black.
TEST_F(KglpsAttribs, BodyColourAloneIsTheColour)
{
    int box = Block(1, 1, 1);
    int bodyColour = 0, attrib = 0;
    PK_ATTDEF_find("SDL/TYSA_COLOUR_2", &bodyColour);
    ASSERT_EQ(PK_ATTRIB_create_empty(box, bodyColour, &attrib), 0);
    const double rgb[3] = {0.1, 0.7, 0.3};
    ASSERT_EQ(PK_ATTRIB_set_doubles(attrib, 0, 3, rgb), 0);
    kglVector4 back;
    ASSERT_EQ(kglpsUtils::GetEntityColor(box, back), 1);
    EXPECT_DOUBLE_EQ(back.y, 0.7);
    kglVector4 none;
    EXPECT_EQ(kglpsUtils::GetEntityColor(Block(1, 1, 1), none), 0);
    EXPECT_DOUBLE_EQ(none.x, 0);
    EXPECT_DOUBLE_EQ(none.w, 1);
}

// The wire has no faces, so its colour goes on its edges, while the box gets it on faces and
// edges. Colouring the assembly must reach both parts.
TEST_F(KglpsAttribs, WireAndAssemblyColours)
{
    int wire = 0;
    ASSERT_EQ(kglpsUtils::CreateLineBody(kglVector4(0, 0, 0), kglVector4(1, 0, 0), &wire, nullptr), 1);
    int box = Block(1, 1, 1), assembly = 0, i1, i2;
    PK_ASSEMBLY_create_empty(&assembly);
    PK_INSTANCE_create(assembly, wire, &i1);
    PK_INSTANCE_create(assembly, box, &i2);
    ASSERT_EQ(kglpsUtils::SetEntityColor(assembly, kglVector4(1, 0.5, 0)), 1);
    for (int part : {wire, box}) {
        kglVector4 back;
        ASSERT_EQ(kglpsUtils::GetEntityColor(part, back), 1);
        EXPECT_DOUBLE_EQ(back.y, 0.5);
    }
    EXPECT_EQ(kglpsUtils::SetEntityColor(i1, kglVector4(1, 1, 1)), 1);  // other classes: nothing to do
}

// Sets, reads and removes an index on a face. A body cannot take an index and answers 0, but a
// removal on the body clears the indices from its faces and edges.
TEST_F(KglpsAttribs, DescriptionIndexOnFacesAndEdgesOnly)
{
    int box = Block(1, 1, 1);
    std::vector<int> faces = List(PK_BODY_ask_faces, box), edges = List(PK_BODY_ask_edges, box);
    EXPECT_EQ(kglpsUtils::GetDescIdxAttribute(faces[0]), 0xFFFFFFFFu);
    EXPECT_EQ(kglpsUtils::SetDescIdxAttribute(faces[0], 7, 0), 1);
    EXPECT_EQ(kglpsUtils::GetDescIdxAttribute(faces[0]), 7u);
    EXPECT_EQ(kglpsUtils::SetDescIdxAttribute(faces[0], 0, 1), 1);
    EXPECT_EQ(kglpsUtils::GetDescIdxAttribute(faces[0]), 0xFFFFFFFFu);
    EXPECT_EQ(kglpsUtils::SetDescIdxAttribute(box, 3, 0), 0);

    EXPECT_EQ(kglpsUtils::SetDescIdxAttribute(faces[1], 1, 0), 1);
    EXPECT_EQ(kglpsUtils::SetDescIdxAttribute(edges[2], 2, 0), 1);
    EXPECT_EQ(kglpsUtils::SetDescIdxAttribute(box, 0, 1), 1);
    EXPECT_EQ(kglpsUtils::GetDescIdxAttribute(faces[1]), 0xFFFFFFFFu);
    EXPECT_EQ(kglpsUtils::GetDescIdxAttribute(edges[2]), 0xFFFFFFFFu);
    EXPECT_STREQ(kglpsUtils::GetDescIdxAttributeName(), "QmDescId");
}

// Known tokens give their names, while 9999, which is not in the table, and -1 get marked texts.
TEST(KglpsClassNames, TokensNamedAndOthersMarked)
{
    EXPECT_STREQ(kglpsUtils::GetPkClassName(5004), "face");
    EXPECT_STREQ(kglpsUtils::GetPkClassName(4002), "cylinder");
    EXPECT_STREQ(kglpsUtils::GetPkClassName(5012), "part");
    EXPECT_STREQ(kglpsUtils::GetPkClassName(9999), "<unknown class #9999>");
    EXPECT_STREQ(kglpsUtils::GetPkClassName(-1), "<Entity unavailable>");
}

}  // namespace
