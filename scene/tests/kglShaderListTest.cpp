// Shader assignments: the "shdp" bytes, round trips of every parameter type, deep copies and
// lookups, and damaged chunks that must fail without harm.
#include "scene/kglShaderList.h"

#include "scene/kglBinaryData.h"
#include "scene/kglRendShaderParam.h"
#include "scene/tests/StreamFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Declared ahead because the two comparisons call each other: SameValue compares sub-shaders with
// SameInfo, and SameInfo compares each parameter with SameValue.
bool SameInfo(const kglShaderInfo& a, const kglShaderInfo& b);

// Name and type must match first. After that only the value field of that type is compared, so the
// values FillEveryType writes into every other field cannot make a round trip fail. Two
// shader-type parameters match when neither has a sub-shader, or when both have one with equal
// contents. Sub-shaders are compared by contents, not by address, which lets the deep-copy check
// find equal contents at different addresses.
bool SameValue(const kglShaderParam& a, const kglShaderParam& b)
{
    if (a.name != b.name || a.type != b.type)
        return false;
    switch (a.type) {
    case SHADER_PARAM_FLOAT: return a.floatValue == b.floatValue;
    case SHADER_PARAM_INT: return a.intValue == b.intValue;
    case SHADER_PARAM_COLOR: return a.color == b.color;
    case SHADER_PARAM_POINT: return a.point == b.point;
    case SHADER_PARAM_VECTOR: return a.vector == b.vector;
    case SHADER_PARAM_STRING: return a.stringValue == b.stringValue;
    case SHADER_PARAM_BOOLEAN: return a.boolValue == b.boolValue;
    case SHADER_PARAM_SHADER:
        return (!a.subShader && !b.subShader) || (a.subShader && b.subShader && SameInfo(*a.subShader, *b.subShader));
    case SHADER_PARAM_ENUM:
    case SHADER_PARAM_BITFIELD: return a.enumValue == b.enumValue;
    case SHADER_PARAM_FILE:
    case SHADER_PARAM_DIRECTORY:
    case SHADER_PARAM_SAVE_FILE: return a.fileValue == b.fileValue;
    case SHADER_PARAM_TEXT: return a.textValue == b.textValue;
    case SHADER_PARAM_EXTERN_APP:
        // Sizes are compared first, so memcmp only reads a length that both blocks hold.
        return a.binaryData->GetSize() == b.binaryData->GetSize() &&
               std::memcmp(a.binaryData->GetData(), b.binaryData->GetData(), a.binaryData->GetSize()) == 0;
    // Any other type, such as one read from a newer file, has no value compared here, so name and
    // type alone decide.
    default: return true;
    }
}

// Parameters are compared by position, not looked up by name, so the same parameters in another
// order count as different; this is what makes the round trip check their order.
bool SameInfo(const kglShaderInfo& a, const kglShaderInfo& b)
{
    if (a.id != b.id || a.name != b.name || a.params.GetCount() != b.params.GetCount())
        return false;
    for (uint32_t i = 0; i < a.params.GetCount(); i++)
        if (!SameValue(*a.params[i], *b.params[i]))
            return false;
    return true;
}

// Definitions are also compared by position, so the order of the list must survive writing and
// reading.
bool SameList(const kglShaderList& a, const kglShaderList& b)
{
    if (a.infos.GetCount() != b.infos.GetCount())
        return false;
    for (uint32_t i = 0; i < a.infos.GetCount(); i++)
        if (!SameInfo(*a.infos[i], *b.infos[i]))
            return false;
    return true;
}

// One parameter of every type 0 to 14, values distinct per definition.
void FillEveryType(kglShaderInfo& d, double seed)
{
    // Each parameter gets a new name, so parameter t is appended at index t. That is why the copy
    // check can reach the shader-type parameter as params[SHADER_PARAM_SHADER].
    for (int t = SHADER_PARAM_FLOAT; t <= SHADER_PARAM_SAVE_FILE; t++) {
        // The name is "p" plus the letter 'a' + t: type 0 gives "pa", and the shader-type
        // parameter that the round trip looks up is "ph".
        std::u16string name = u"p" + std::u16string(1, char16_t(u'a' + t));
        // Only the shader-type parameter asks for a sub-shader through the second argument; the
        // block further down fills one only when it was made.
        kglShaderParam* p = d.GetOrAddParam(name.c_str(), t == SHADER_PARAM_SHADER);
        p->type = t;
        // Every value field is set whatever the type, since SameValue picks the one that counts.
        // The seed makes the two definitions differ: seed 3 gives 3.5 and int 10, seed 7 gives 7.5
        // and int 22.
        p->floatValue = seed + 0.5;
        p->intValue = int32_t(seed) * 3 + 1;
        p->color = {seed, 0.25, 0.5, 0.75};
        p->point = {1, 2, seed, 1};
        p->vector = {0, 0, -seed, 0};
        // The non-ASCII letter here, the backslashes in the file path and the CR LF in the text
        // check that strings come back character for character.
        p->stringValue = u"sträng";
        p->boolValue = 1;
        p->enumValue = 0x40 + t;
        p->fileValue = u"C:\\maps\\wood.png";
        p->textValue = u"line 1\r\nline 2";
        // The last byte is the seed cut to 8 bits, 3 or 7, so the two definitions' blocks differ.
        const uint8_t bytes[] = {1, 0xAB, 0xFF, uint8_t(seed)};
        p->binaryData->SetData(sizeof bytes, bytes);
        if (p->subShader) {
            // The inner definition has one float parameter named "Roughness". The round trip finds
            // it as "roughness", so lookup ignores case.
            p->subShader->id = 99;
            p->subShader->name = u"inner";
            kglShaderParam* q = p->subShader->GetOrAddParam(u"Roughness", 0);
            q->type = SHADER_PARAM_FLOAT;
            q->floatValue = 0.125;
        }
    }
}

// EXPECT rather than ASSERT lets a failed Write still return whatever was written, so the byte
// comparison shows it.
Bytes WriteParam(const kglShaderParam& p)
{
    StreamFile file;
    EXPECT_EQ(p.Write(file.OpenWrite()), 1);
    return file.Contents();
}

// Reads one chunk of the given id through the object's Read, as the enclosing reader does.
template <class T>
int ReadChunk(StreamFile& file, const Bytes& bytes, T& object, const char (&id)[5])
{
    // Returns 0 when the header cannot be read or names another chunk. Otherwise the object's Read
    // gets the size from the header. EndRead runs whether Read succeeded or not, and the value
    // returned is Read's, not EndRead's.
    kglStream* s = file.OpenRead(bytes);
    kglChunk chunk;
    if (!chunk.BeginRead(s) || chunk.id != kglChunkId(id))
        return 0;
    int ok = object.Read(s, chunk.size);
    chunk.EndRead(s);
    return ok;
}

}  // namespace

// The expected bytes are the whole chunk exactly as written, so any change in the order, width or
// padding of its fields shows up here.
TEST(ShaderParam, FloatParameterBytes)
{
    kglShaderParam p;
    p.name = u"a";
    p.type = SHADER_PARAM_FLOAT;
    p.floatValue = 1.5;
    const Bytes expected = {0x73, 0x68, 0x64, 0x70, 0x16, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F};
    EXPECT_EQ(WriteParam(p), expected);
}

TEST(ShaderList, EveryTypeRoundTripsInOrder)
{
    kglShaderList list;
    FillEveryType(*list.GetOrAdd(3), 3);
    // GetOrAdd with an id already present returns that definition instead of adding another, as
    // the count of two after reading shows.
    list.GetOrAdd(3)->name = u"plastic";
    FillEveryType(*list.GetOrAdd(7), 7);
    list.GetOrAdd(7)->name = u"metal";

    StreamFile file;
    ASSERT_EQ(list.Write(file.OpenWrite()), 1);
    kglShaderList back;
    // The whole list is written as one "shdl" chunk and read back through the same single-chunk
    // helper.
    ASSERT_EQ(ReadChunk(file, file.Contents(), back, "shdl"), 1);
    ASSERT_EQ(back.infos.GetCount(), 2u);
    // Definitions come back in the order they were added, 3 before 7.
    EXPECT_EQ(back.infos[0]->id, 3);
    EXPECT_EQ(back.infos[1]->id, 7);
    EXPECT_TRUE(SameList(list, back));
    ASSERT_NE(back.infos[1]->FindParam(u"ph"), nullptr);
    ASSERT_NE(back.infos[1]->FindParam(u"ph")->subShader, nullptr);
    EXPECT_EQ(back.infos[1]->FindParam(u"ph")->subShader->FindParam(u"roughness")->floatValue, 0.125);

    // Copy must duplicate sub-shaders. The check below finds different sub-shader pointers at
    // index SHADER_PARAM_SHADER, while SameList still finds equal contents.
    kglShaderList copy;
    EXPECT_EQ(copy.Copy(list), 1);
    EXPECT_TRUE(SameList(list, copy));
    EXPECT_NE(copy.infos[0]->params[SHADER_PARAM_SHADER]->subShader,
              list.infos[0]->params[SHADER_PARAM_SHADER]->subShader);  // deep
}

TEST(ShaderParam, ShaderTypeWithoutSubShaderAndUnknownType)
{
    kglShaderParam empty;
    empty.name = u"link";
    empty.type = SHADER_PARAM_SHADER;
    Bytes bytes = WriteParam(empty);
    Bytes expected;
    PutId(expected, "shdp");
    // The size 4 + 5 + 8 counts the name's length word, the four letters with their terminating
    // zero, the type word and a final zero word. The hand-built chunks below put a byte count of
    // the value in that same place, so a missing sub-shader is written as an empty value.
    Put32(expected, 4 + 5 + 8);
    // The length word counts characters without the terminator: 4 for "link".
    Put32(expected, 4);
    expected.insert(expected.end(), {'l', 'i', 'n', 'k', 0});
    Put32(expected, SHADER_PARAM_SHADER);
    Put32(expected, 0);
    EXPECT_EQ(bytes, expected);
    StreamFile file;
    kglShaderParam back;
    // back starts out holding a sub-shader, so the read has to replace it with none, as the check
    // below expects.
    back.subShader = new kglShaderInfo;
    ASSERT_EQ(ReadChunk(file, bytes, back, "shdp"), 1);
    EXPECT_EQ(back.type, SHADER_PARAM_SHADER);
    EXPECT_EQ(back.subShader, nullptr);

    // A type from a newer file: its value is skipped, and a copy takes name and type only.
    Bytes newer;
    PutId(newer, "shdp");
    // The size counts the length word, "z" with its zero, the type word 20, a value byte count of
    // 4, and the 4 value bytes that the reader must skip.
    Put32(newer, 4 + 2 + 8 + 4);
    Put32(newer, 1);
    newer.insert(newer.end(), {'z', 0});
    Put32(newer, 20);
    Put32(newer, 4);
    Put32(newer, 0xDEADBEEF);
    kglShaderParam odd;
    odd.intValue = 5;
    ASSERT_EQ(ReadChunk(file, newer, odd, "shdp"), 1);
    EXPECT_EQ(odd.type, 20);
    // intValue keeps the 5 it had, so none of the unknown type's value bytes were taken as an int.
    EXPECT_EQ(odd.intValue, 5);
    kglShaderParam copy;
    copy.intValue = 9;
    copy.Assign(odd);
    EXPECT_EQ(copy.name, kglString(u"z"));
    EXPECT_EQ(copy.type, 20);
    EXPECT_EQ(copy.intValue, 9);
}

TEST(ShaderInfo, ReadingDropsParametersWithoutName)
{
    // The parameters are appended straight to params, so the empty name reaches the writer without
    // going through GetOrAddParam.
    kglShaderInfo d;
    d.id = 4;
    for (const char16_t* name : {u"first", u"", u"third"}) {
        auto* p = new kglShaderParam;
        p->name = name;
        p->type = SHADER_PARAM_INT;
        p->intValue = 11;
        d.params.Append(p);
    }
    StreamFile file;
    ASSERT_EQ(d.Write(file.OpenWrite()), 1);
    kglShaderInfo back;
    // Reading leaves out the nameless parameter and keeps the other two in their written order.
    ASSERT_EQ(ReadChunk(file, file.Contents(), back, "shdi"), 1);
    ASSERT_EQ(back.GetParamCount(), 2u);
    EXPECT_EQ(back.GetParam(0)->name, kglString(u"first"));
    EXPECT_EQ(back.GetParam(1)->name, kglString(u"third"));
}

TEST(ShaderList, AddReplacesTheDefinitionOfAnIdAndLookupsIgnoreCase)
{
    kglShaderList list;
    // first is kept across Add to show that Add with an existing id overwrites that definition in
    // place: the same pointer is found afterwards, holding the new name and only the new
    // parameter.
    kglShaderInfo* first = list.GetOrAdd(5);
    first->name = u"old";
    first->GetOrAddParam(u"Gone", 0);
    kglShaderInfo replacement;
    replacement.id = 5;
    replacement.name = u"new";
    replacement.GetOrAddParam(u"Color", 0)->type = SHADER_PARAM_COLOR;
    EXPECT_EQ(list.Add(replacement), 1);
    ASSERT_EQ(list.infos.GetCount(), 1u);
    EXPECT_EQ(list.Find(5), first);
    EXPECT_EQ(first->name, kglString(u"new"));
    EXPECT_EQ(first->FindParam(u"Gone"), nullptr);
    // "COLOR" and "color" both find "Color", and GetOrAddParam returns it instead of adding a
    // second one; a null name gives null.
    EXPECT_EQ(first->FindParam(u"COLOR"), first->GetParam(0));
    EXPECT_EQ(first->GetOrAddParam(u"color", 0), first->GetParam(0));
    EXPECT_EQ(first->GetOrAddParam(nullptr, 0), nullptr);

    list.AddAll(list);  // adding a list to itself changes nothing
    EXPECT_EQ(list.infos.GetCount(), 1u);
    list.Remove(5);
    EXPECT_EQ(list.Find(5), nullptr);
}

TEST(ShaderInfo, SetParamTakesRendererValues)
{
    kglRend_ShaderParam r;
    r.name = u"Gloss";
    r.type = SHADER_PARAM_FLOAT;
    r.floatValue = 0.75;
    kglShaderInfo d;
    // SetParam returns 1 and adds "Gloss". The second call, with "GLOSS", finds it regardless of
    // case and overwrites its value, so a single parameter holds 0.5.
    EXPECT_EQ(d.SetParam(r), 1);
    r.name = u"GLOSS";
    r.floatValue = 0.5;
    EXPECT_EQ(d.SetParam(r), 1);
    ASSERT_EQ(d.GetParamCount(), 1u);
    EXPECT_EQ(d.GetParam(0)->floatValue, 0.5);

    kglRend_ShaderParam back;
    // AssignValue takes the value, 0.5, from the stored parameter.
    back.AssignValue(*d.GetParam(0));
    EXPECT_EQ(back.floatValue, 0.5);
    EXPECT_EQ(back.type, SHADER_PARAM_NONE);  // the record keeps its own declaration
}

TEST(ShaderList, DamagedChunksFailCleanly)
{
    StreamFile file;
    // A definition count far beyond what follows.
    Bytes manyDefs;
    PutId(manyDefs, "shdl");
    // The chunk size 4 covers only the count word, so there are no bytes for even one of the
    // 0x7FFFFFFF definitions.
    Put32(manyDefs, 4);
    Put32(manyDefs, 0x7FFFFFFF);
    kglShaderList list;
    EXPECT_EQ(ReadChunk(file, manyDefs, list, "shdl"), 0);
    // A failed read leaves no definitions behind.
    EXPECT_EQ(list.infos.GetCount(), 0u);

    // A binary block claiming more bytes than its chunk holds.
    Bytes bigBlock;
    PutId(bigBlock, "shdp");
    // The size counts the length word, "b" with its zero, the type, a value byte count of 6, and
    // then 6 value bytes: a 4-byte block size claiming 0x7FFFFFF0 and 2 bytes of data.
    Put32(bigBlock, 4 + 2 + 8 + 4 + 2);
    Put32(bigBlock, 1);
    bigBlock.insert(bigBlock.end(), {'b', 0});
    Put32(bigBlock, SHADER_PARAM_EXTERN_APP);
    Put32(bigBlock, 6);
    Put32(bigBlock, 0x7FFFFFF0);
    bigBlock.insert(bigBlock.end(), {1, 2});
    kglShaderParam p;
    EXPECT_EQ(ReadChunk(file, bigBlock, p, "shdp"), 0);
    // The failed read leaves binaryData empty.
    EXPECT_EQ(p.binaryData->GetSize(), 0u);

    // Sub-shaders nested far deeper than any material: refused, not a stack overflow.
    kglShaderInfo root;
    kglShaderInfo* d = &root;
    // Each pass asks GetOrAddParam for a sub-shader and descends into it, building 100 nested
    // definitions.
    for (int i = 0; i < 100; i++) {
        kglShaderParam* q = d->GetOrAddParam(u"n", 1);
        q->type = SHADER_PARAM_SHADER;
        d = q->subShader;
    }
    // Writing the deep chain succeeds; only reading it back returns 0.
    ASSERT_EQ(root.Write(file.OpenWrite()), 1);
    kglShaderInfo back;
    EXPECT_EQ(ReadChunk(file, file.Contents(), back, "shdi"), 0);
}
