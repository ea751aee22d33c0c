#include "KsBase64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string encode(const std::string& bytes) {
    return encodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Decodes from a heap copy of exactly the text's length, so that a read past
// its end is caught by the address sanitizer.
std::string decodeExact(const std::string& text, bool* wellFormed = nullptr) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return decodeBase64(copy.get(), wellFormed);
}

TEST(Base64, KnownEncodings) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8), "AQAAAAIAAAA="},
        {"\xfb\xff\xfe", "+//+"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.first), c.second);
        bool wellFormed = false;
        EXPECT_EQ(decodeExact(c.second, &wellFormed), c.first);
        EXPECT_TRUE(wellFormed) << c.second;
    }
    EXPECT_EQ(encodeBase64(nullptr, 3), "");
    const unsigned char byte = 1;
    EXPECT_EQ(encodeBase64(&byte, -1), "");
    EXPECT_EQ(decodeBase64(nullptr), "");
}

TEST(Base64, RoundTripOfEveryLength) {
    std::mt19937 random(20240);
    for (int n = 0; n <= 300; ++n) {
        std::string bytes(n, '\0');
        for (char& b : bytes) b = static_cast<char>(random() & 0xff);
        const std::string text = encode(bytes);
        EXPECT_EQ(text.size(), static_cast<size_t>((n + 2) / 3 * 4));
        bool wellFormed = false;
        EXPECT_EQ(decodeExact(text, &wellFormed), bytes) << "n = " << n;
        EXPECT_TRUE(wellFormed) << "n = " << n;
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(decodeExact(encode(all)), all);
}

TEST(Base64, WhiteSpaceInsideTheTextIsSkipped) {
    const std::vector<std::string> texts = {
        "Zm9v YmFy",
        "Zm9v\nYmFy\n",
        "\r\n  Zm9vYmFy\t",
        "Z m 9 v Y m F y",
        "Zm9\r\nvYmFy",
    };
    for (const std::string& text : texts) {
        bool wellFormed = false;
        EXPECT_EQ(decodeExact(text, &wellFormed), "foobar") << text;
        EXPECT_TRUE(wellFormed) << text;
    }
    bool wellFormed = false;
    EXPECT_EQ(decodeExact("Zm8\n=\n", &wellFormed), "fo");
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(decodeExact(" \n\t ", &wellFormed), "");
    EXPECT_TRUE(wellFormed);
}

// Text the writers never produce: decoding stops safely and says the text was not whole.
TEST(Base64, MalformedTextDecodesWhatItCarriesAndIsFlagged) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"Z", ""},                  // one character carries no whole byte
        {"Zg", "f"},                // unpadded tails
        {"Zm8", "fo"},
        {"Zm9vY", "foo"},
        {"Zm9v*Ym9v", "foo"},       // stops at a character outside the alphabet
        {"Zm\x80v", "f"},
        {"Zm9v-_", "foo"},          // the URL-safe alphabet is not ours
        {"=AAA", ""},               // a group that starts with padding ends the data
        {"Zg==Zg==", "f"},          // nothing is read after the padding
        {"Zg=", "f"},               // short padding
        {"Zg===", "f"},             // too much padding
        {"Zm9=v", "fo"},
        {"Zm==x", "f"},
        {"A===", ""},
        {"AAAA=", std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        bool wellFormed = true;
        EXPECT_EQ(decodeExact(c.text, &wellFormed), c.bytes) << c.text;
        EXPECT_FALSE(wellFormed) << c.text;
    }
}

}  // namespace
