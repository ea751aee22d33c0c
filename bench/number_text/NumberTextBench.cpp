// Writing and reading a million random doubles through the number text
// functions, against std::to_chars and std::from_chars on the same data.

#include "KsNumberText.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 1000000;
constexpr int kRounds = 15;

template <typename Body>
double nanosecondsPerNumber(Body& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kCount;
}

// Ours and the reference take turns, so that a busy machine slows both alike;
// the best round of each counts.
template <typename Ours, typename Raw>
void compare(Ours ours, Raw raw, double& bestOurs, double& bestRaw) {
    bestOurs = bestRaw = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        bestOurs = std::min(bestOurs, nanosecondsPerNumber(ours));
        bestRaw = std::min(bestRaw, nanosecondsPerNumber(raw));
    }
}

}  // namespace

int main() {
    std::mt19937_64 random(12345);
    std::vector<double> values;
    values.reserve(kCount);
    while (static_cast<int>(values.size()) < kCount) {
        std::uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x)) values.push_back(x);
    }

    // The texts to read, as the documents hold them, one after another with NUL ends.
    std::string texts;
    std::vector<size_t> starts;
    std::vector<size_t> lengths;
    for (double x : values) {
        const std::string t = doubleToString(x);
        starts.push_back(texts.size());
        lengths.push_back(t.size());
        texts += t;
        texts += '\0';
    }

    volatile std::uint64_t sink = 0;
    double writeOurs, writeRaw, readOurs, readRaw;
    compare(
        [&] {
        std::uint64_t sum = 0;
        for (double x : values) {
            const std::string t = doubleToString(x);
            sum += t.size() + static_cast<unsigned char>(t[0]);
        }
        sink = sink + sum;
        },
        [&] {
        std::uint64_t sum = 0;
        char buffer[32];
        for (double x : values) {
            const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
            sum += static_cast<std::uint64_t>(r.ptr - buffer) + static_cast<unsigned char>(buffer[0]);
        }
        sink = sink + sum;
        },
        writeOurs, writeRaw);
    compare(
        [&] {
        double sum = 0;
        for (int i = 0; i < kCount; ++i) {
            char* end;
            sum += stringToDouble(texts.data() + starts[i], &end);
            sum += static_cast<double>(end - texts.data());
        }
        sink = sink + static_cast<std::uint64_t>(sum != 0);
        },
        [&] {
        double sum = 0;
        for (int i = 0; i < kCount; ++i) {
            const char* first = texts.data() + starts[i];
            double v = 0;
            const auto r = std::from_chars(first, first + lengths[i], v);
            sum += v;
            sum += static_cast<double>(r.ptr - texts.data());
        }
        sink = sink + static_cast<std::uint64_t>(sum != 0);
        },
        readOurs, readRaw);

    const double writeRatio = writeOurs / writeRaw;
    const double readRatio = readOurs / readRaw;
    std::printf("doubleToString      %7.1f ns per number\n", writeOurs);
    std::printf("std::to_chars       %7.1f ns per number\n", writeRaw);
    std::printf("stringToDouble      %7.1f ns per number\n", readOurs);
    std::printf("std::from_chars     %7.1f ns per number\n", readRaw);
    std::printf("write ratio %.2f, read ratio %.2f\n", writeRatio, readRatio);
    std::printf("RATIO number_text %.2f\n", std::max(writeRatio, readRatio));
    return 0;
}
