/*
 * Compares the text that the write functions produce, and the run lengths they shorten repeated
 * data with, to tables of hand-written expected results. Each table test builds an object through
 * its setter, turns it into a string and compares that string exactly; the element writers' output
 * is then also checked for well-formed XML inside a root element. The base64 tests go the other
 * way and decode the output back into numbers. The tests share no state, so they can run in any
 * order.
 */
#include "KsBase64.h"
#include "KsGeneral.h"
#include "KsXmlWriter.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A fragment may hold several sibling elements or none at all, while an XML document needs exactly
// one root. The added element lets such a fragment be checked as a document.
std::string wrapped(const std::string& fragment) { return "<root>" + fragment + "</root>"; }

// The ASSERT macro returns from this helper only. A failed set is recorded as a fatal failure, but
// the calling test still goes on to its next statement.
void fill(IntVector& v, const std::vector<int>& values) {
    ASSERT_TRUE(v.setIntVector(values.data(), static_cast<int>(values.size())));
}

// An empty struct is enough as the model type, because the defaults checked here come from the
// record itself and not from a model.
TEST(KsXmlWriter, RecordDefaults) {
    struct Model {};
    KsXmlWriter<Model> writer;
    EXPECT_EQ(writer.m_document, nullptr);
    EXPECT_FALSE(writer.m_bWriteBase64);
    EXPECT_FALSE(writer.m_bWhiteSpace);
    EXPECT_EQ(writer.m_sWriterText, "");
}

TEST(KsXmlWriter, IncrementRuns) {
    struct Case {
        std::vector<int> values;
        int defaultIncr;
        int mult;
        int incr;
    };
    // Each row gives the values, the default step, and the expected run length and step from the
    // first element on. For 0, 2, 4, 6, 6 the step 2 holds for four elements and breaks at the
    // second 6, so the result is mult 4 and incr 2. For 5, 5, 5, 6, 7, 8 the run of equal values
    // ends after three, and the rising part is left for the next call.
    const std::vector<Case> cases = {
        {{7}, 0, 1, 0},
        {{7}, 1, 1, 1},
        {{5, 5}, 0, 2, 0},
        {{1, 2}, 0, 1, 0},          // a nonzero step needs three elements
        {{1, 2}, 1, 2, 1},          // the default step needs two
        {{1, 2, 4}, 0, 1, 1},
        {{5, 5, 5, 6, 7, 8}, 0, 3, 0},
        {{6, 7, 8}, 0, 3, 1},
        {{0, 2, 4, 6, 6}, 0, 4, 2},
        {{5, 4, 3}, 0, 3, -1},
        {{3, 4, 5, 5, 5}, 1, 3, 1},
        {{5, 5, 5}, 1, 3, 0},       // equal values with a default step of 1
        {{5, 5}, 1, 1, 1},
        {{1, 3, 5, 7}, 0, 4, 2},
        // Neighbours whose difference overflows an int: 32-bit wrap-around would
        // see steps of 1 and INT_MIN where there are none.
        {{INT_MAX, INT_MIN}, 1, 1, 1},
        {{INT_MAX, INT_MIN, -INT_MAX}, 0, 1, 0},
        {{INT_MIN, 0, INT_MIN}, 0, 1, 0},
        {{INT_MIN, INT_MAX, INT_MIN}, 0, 1, 0},
        {{INT_MIN, INT_MIN, INT_MIN}, 0, 3, 0},
        // The widest step that fits in an int still makes a run.
        {{INT_MIN, -1, INT_MAX - 1}, 0, 3, INT_MAX},
        {{INT_MAX, 0, -INT_MAX}, 0, 3, -INT_MAX},
        {{INT_MAX - 2, INT_MAX - 1, INT_MAX}, 1, 3, 1},
    };
    for (const Case& c : cases) {
        // No case expects -7, so an output that the function leaves unwritten makes the comparison
        // fail.
        int mult = -7;
        int incr = -7;
        getIncrementRun(c.values.data(), &mult, &incr, static_cast<int>(c.values.size()), c.defaultIncr);
        const std::string what = ::testing::PrintToString(c.values) + " default " + std::to_string(c.defaultIncr);
        EXPECT_EQ(mult, c.mult) << what;
        EXPECT_EQ(incr, c.incr) << what;
    }
    int mult = -7;
    int incr = -7;
    // With a size of 0 the run length must be 0. The array still has one element because C++ has
    // no arrays of length zero.
    const int one[] = {1};
    getIncrementRun(one, &mult, &incr, 0, 0);
    EXPECT_EQ(mult, 0);
}

TEST(KsXmlWriter, RepeatRuns) {
    const double nan = std::nan("");
    struct Case {
        std::vector<double> values;
        int size;
        int expected;
    };
    // The size limits the scan, so three equal values with size 2 give 2. Equality is that of the
    // == operator: 0.0 and -0.0 form a run of two, while a NaN differs even from itself and ends
    // the run at 1. A size of 0 gives 1 here, unlike getIncrementRun, which gives 0.
    const std::vector<Case> cases = {
        {{1.5}, 1, 1},
        {{1.5, 1.5, 1.5}, 3, 3},
        {{1.5, 1.5, 2}, 3, 2},
        {{1.5, 1.5, 1.5}, 2, 2},
        {{0.0, -0.0}, 2, 2},
        {{nan, nan}, 2, 1},
        {{1, nan}, 2, 1},
        {{2, 2}, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(getRepeatRun(c.values.data(), c.size), c.expected);
}

TEST(KsXmlWriter, IntVectorData) {
    struct Case {
        std::vector<int> values;
        bool addWhiteSpace;
        bool writeBase64;
        std::string expected;
    };
    // The writer emits one element for each run it finds. In 5, 5, 5, 6, 7, 8 the first run takes
    // the three fives without an incr attribute, and the next starts at 6 with step 1. In base64
    // mode each int becomes four bytes, low byte first, so 1, 2 is eight bytes and twelve
    // characters, the last of them padding. An empty vector writes nothing in either mode, not
    // even a line break.
    const std::vector<Case> cases = {
        {{}, false, false, ""},
        {{}, true, true, ""},
        {{7}, false, false, "<el>7</el>"},
        {{5, 5}, false, false, "<el mult=\"2\">5</el>"},
        {{1, 2}, false, false, "<el>1</el><el>2</el>"},
        {{1, 2, 4}, false, false, "<el>1</el><el>2</el><el>4</el>"},
        {{5, 5, 5, 6, 7, 8}, false, false, "<el mult=\"3\">5</el><el mult=\"3\" incr=\"1\">6</el>"},
        {{0, 2, 4, 6, 6}, false, false, "<el mult=\"4\" incr=\"2\">0</el><el>6</el>"},
        {{5, 4, 3}, false, false, "<el mult=\"3\" incr=\"-1\">5</el>"},
        {{-3, -3, 9}, true, false, "<el mult=\"2\">-3</el>\n<el>9</el>\n"},
        {{INT_MIN, 0, INT_MIN}, false, false, "<el>-2147483648</el><el>0</el><el>-2147483648</el>"},
        {{1, 2}, false, true, "<base64BinaryData sizeOf=\"4\">AQAAAAIAAAA=</base64BinaryData>"},
        {{-1}, true, true, "<base64BinaryData sizeOf=\"4\">/////w==</base64BinaryData>\n"},
    };
    for (const Case& c : cases) {
        IntVector v;
        fill(v, c.values);
        const std::string text = writeIntVectorData(&v, c.addWhiteSpace, c.writeBase64);
        EXPECT_EQ(text, c.expected);
        EXPECT_WELL_FORMED_XML(wrapped(text));
    }
    EXPECT_EQ(writeIntVectorData(nullptr, false, false), "");
}

TEST(KsXmlWriter, Base64BlockDecodesToTheElements) {
    IntVector v;
    // The values cover both ends of the int range and both signs, so a lost high byte or a wrongly
    // handled sign bit shows up.
    fill(v, {0, 1, -1, INT_MAX, INT_MIN, 123456789, 42});
    const std::string text = writeIntVectorData(&v, false, true);
    const std::string prefix = "<base64BinaryData sizeOf=\"4\">";
    const std::string suffix = "</base64BinaryData>";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0);
    // What remains between the two tags is the bare base64 text. The prefix is compared first, so
    // the offset used here is known to be right.
    const std::string base64 = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    const std::string bytes = decodeBase64(base64.c_str());
    // The loop below indexes bytes by element, so the length has to be settled before it starts.
    ASSERT_EQ(bytes.size(), 4u * v.numberOfEl);
    for (int k = 0; k < v.numberOfEl; ++k) {
        uint32_t u = 0;
        // Rebuilding from the highest byte down reads little-endian data on a host of either byte
        // order. The cast to unsigned char matters: where char is signed, a byte of 0xFF would
        // otherwise be extended to 0xFFFFFFFF and overwrite the bytes already gathered.
        for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(bytes[4 * k + b]);
        EXPECT_EQ(static_cast<int>(u), v.el[k]);
    }
}

// Arrays are encoded a piece at a time; lengths around the piece size show a
// piece that is padded or cut inside an element.
TEST(KsXmlWriter, LittleEndianBase64OfLongArraysDecodesToTheElements) {
    // Base64 works on groups of three bytes. 1536 ints are 6144 bytes, which divide evenly, while
    // 1535 ints leave a remainder of 2 bytes and 1537 a remainder of 1. The last count, 4610,
    // spans several pieces and ends in a short one.
    for (const int count : {1, 1535, 1536, 1537, 3 * 1536 + 2}) {
        std::vector<int> ints(count);
        std::vector<double> reals(count);
        for (int k = 0; k < count; ++k) {
            // The sign alternates, and the largest product, 4609 * 40503 = 186678327, stays well
            // inside an int.
            ints[k] = (k % 2 == 0 ? 1 : -1) * k * 40503;
            // Scaling by powers of two from -30 to 29 varies the exponent bits without rounding,
            // so the values can later be compared with ==.
            reals[k] = std::ldexp(k - count / 2.0, k % 60 - 30);
        }
        // The function appends, so text already in the string must survive. Decoding therefore
        // starts after these four characters.
        std::string text = "kept";
        appendLittleEndianBase64(text, ints.data(), count);
        ASSERT_EQ(text.compare(0, 4, "kept"), 0);
        const std::string intBytes = decodeBase64(text.c_str() + 4);
        ASSERT_EQ(intBytes.size(), 4u * count) << count;
        text.clear();
        appendLittleEndianBase64(text, reals.data(), count);
        // base64Length has to predict the encoded size exactly, padding included.
        EXPECT_EQ(text.size(), base64Length(8u * count));
        const std::string realBytes = decodeBase64(text.c_str());
        ASSERT_EQ(realBytes.size(), 8u * count) << count;
        for (int k = 0; k < count; ++k) {
            uint32_t u = 0;
            for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(intBytes[4 * k + b]);
            uint64_t w = 0;
            for (int b = 7; b >= 0; --b) w = (w << 8) | static_cast<unsigned char>(realBytes[8 * k + b]);
            double value;
            // Copying the bits turns the rebuilt integer into a double without breaking the
            // aliasing rules that a pointer cast would violate.
            std::memcpy(&value, &w, sizeof value);
            ASSERT_EQ(static_cast<int>(u), ints[k]) << count << " " << k;
            ASSERT_EQ(value, reals[k]) << count << " " << k;
        }
    }
}

TEST(KsXmlWriter, BasisStatus) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::vector<int>>> lists;
        bool addWhiteSpace;
        std::string expected;
    };
    // Each list is a pair of status code and indexes, with codes 1 to 6 standing for basic to
    // unknown. The output follows the codes and not the order of the calls, which is why one case
    // sets them from 6 down to 1. A list that was set but is empty still writes its element with a
    // count of 0, whereas a list never set writes nothing.
    const std::vector<Case> cases = {
        {"nothing stored", {}, false, ""},
        {"only atUpper", {{3, {4, 4}}}, false, "<atUpper numberOfEl=\"2\"><el mult=\"2\">4</el></atUpper>"},
        {"present empty list", {{6, {}}}, false, "<unknown numberOfEl=\"0\"></unknown>"},
        {"all six in order",
         {{6, {6}}, {5, {5}}, {4, {4}}, {3, {3}}, {2, {2}}, {1, {1}}},
         false,
         "<basic numberOfEl=\"1\"><el>1</el></basic><atLower numberOfEl=\"1\"><el>2</el></atLower>"
         "<atUpper numberOfEl=\"1\"><el>3</el></atUpper><isFree numberOfEl=\"1\"><el>4</el></isFree>"
         "<superbasic numberOfEl=\"1\"><el>5</el></superbasic><unknown numberOfEl=\"1\"><el>6</el></unknown>"},
        {"with white space",
         {{1, {0, 1, 2}}, {2, {}}},
         true,
         "<basic numberOfEl=\"3\">\n<el mult=\"3\" incr=\"1\">0</el>\n</basic>\n"
         "<atLower numberOfEl=\"0\">\n</atLower>\n"},
    };
    for (const Case& c : cases) {
        BasisStatus status;
        for (const auto& list : c.lists)
            ASSERT_TRUE(status.setIntVector(list.first, list.second.data(), static_cast<int>(list.second.size())));
        const std::string text = writeBasisStatus(&status, c.addWhiteSpace, false);
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_WELL_FORMED_XML(wrapped(text));
    }
    EXPECT_EQ(writeBasisStatus(nullptr, true, false), "");
}

TEST(KsXmlWriter, OtherOptionEnumeration) {
    struct Case {
        std::string value;
        std::string description;
        std::vector<int> indexes;
        bool addWhiteSpace;
        std::string expected;
    };
    // Empty value and description strings leave out their attributes, but numberOfEl is written
    // even when it is 0. Inside an attribute a double quote has to become an entity, since it
    // would end the attribute. With white space on, line breaks follow the el elements but not the
    // start tag.
    const std::vector<Case> cases = {
        {"up", "", {0, 3}, false, "<enumeration numberOfEl=\"2\" value=\"up\" ><el>0</el><el>3</el></enumeration>"},
        {"", "", {1, 1}, false, "<enumeration numberOfEl=\"2\" ><el mult=\"2\">1</el></enumeration>"},
        {"", "", {}, false, "<enumeration numberOfEl=\"0\" ></enumeration>"},
        {"x", "at bound", {2}, true,
         "<enumeration numberOfEl=\"1\" value=\"x\" description=\"at bound\" ><el>2</el>\n</enumeration>"},
        {"a\"b", "<&>", {5}, false,
         "<enumeration numberOfEl=\"1\" value=\"a&quot;b\" description=\"&lt;&amp;&gt;\" ><el>5</el></enumeration>"},
    };
    for (const Case& c : cases) {
        OtherOptionEnumeration e;
        ASSERT_TRUE(e.setOtherOptionEnumeration(c.value, c.description, c.indexes.data(),
                                                static_cast<int>(c.indexes.size())));
        const std::string text = writeOtherOptionEnumeration(&e, c.addWhiteSpace, false);
        EXPECT_EQ(text, c.expected);
        EXPECT_WELL_FORMED_XML(wrapped(text));
    }
    EXPECT_EQ(writeOtherOptionEnumeration(nullptr, false, false), "");
}

TEST(KsXmlWriter, DocumentHeader) {
    struct Case {
        std::vector<std::string> strings;
        bool addWhiteSpace;
        std::string expected;
    };
    // The strings are name, source, description, file creator and licence, in that order. An empty
    // one writes no element, so five empty strings give no text at all. These are element
    // contents, not attributes, so double quotes stay as they are while the less-than,
    // greater-than and ampersand characters are escaped.
    const std::vector<Case> cases = {
        {{"", "", "", "", ""}, true, ""},
        {{"lp1", "", "", "", ""}, false, "<name>lp1</name>"},
        {{"n", "s", "d", "f", "l"},
         true,
         "<name>n</name>\n<source>s</source>\n<description>d</description>\n<fileCreator>f</fileCreator>\n"
         "<licence>l</licence>\n"},
        {{"", "", "", "me", "free"}, false, "<fileCreator>me</fileCreator><licence>free</licence>"},
        {{"a<b", "", "x & \"y\" > z", "", ""},
         false,
         "<name>a&lt;b</name><description>x &amp; \"y\" &gt; z</description>"},
    };
    for (const Case& c : cases) {
        DocumentHeader header;
        header.setHeader(c.strings[0], c.strings[1], c.strings[2], c.strings[3], c.strings[4]);
        const std::string text = writeDocumentHeader(&header, c.addWhiteSpace);
        EXPECT_EQ(text, c.expected);
        EXPECT_WELL_FORMED_XML(wrapped(text));
    }
    EXPECT_EQ(writeDocumentHeader(nullptr, true), "");
}

}  // namespace
