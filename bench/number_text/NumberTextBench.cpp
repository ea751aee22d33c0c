// Writing and reading a million doubles through the number text functions,
// against std::to_chars and std::from_chars on the same data, for three kinds
// of values: random bit patterns (mostly huge or tiny exponents), uniform
// values in [0, 1000) (16 and 17 digits) and short decimals such as prices.
// Reading is timed with the end of the text known, as std::from_chars gets
// it and as attribute values have it, and from a NUL-ended text, as the
// scanners and element readers have it. Every text is read back both ways
// and checked before timing. Last line RATIO number_text <ours/reference>
// for the worst of the nine comparisons.

#include "KsNumberText.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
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

std::vector<double> randomBits(std::mt19937_64& random) {
    std::vector<double> values;
    values.reserve(kCount);
    while (static_cast<int>(values.size()) < kCount) {
        const std::uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x)) values.push_back(x);
    }
    return values;
}

std::vector<double> uniform(std::mt19937_64& random) {
    std::uniform_real_distribution<double> draw(0.0, 1000.0);
    std::vector<double> values(kCount);
    for (double& x : values) x = draw(random);
    return values;
}

// Prices: whole cents up to 100,000.00, a tenth of them negative.
std::vector<double> shortDecimals(std::mt19937_64& random) {
    std::uniform_int_distribution<long> cents(0, 10000000);
    std::vector<double> values(kCount);
    for (double& x : values) {
        const long c = cents(random);
        x = static_cast<double>(c % 10 == 0 ? -c : c) / 100.0;
    }
    return values;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Figures {
    double writeOurs, writeRaw, readOurs, readRaw, readNulEnded, readNulRaw;
};

// Times one distribution; false when a text does not read back to its value.
bool measure(const std::vector<double>& values, Figures& f) {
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
    for (int i = 0; i < kCount; ++i) {
        const char* first = texts.data() + starts[i];
        const char* last = first + lengths[i];
        char* end = nullptr;
        char* boundedEnd = nullptr;
        const double ours = stringToDouble(first, &end);
        const double bounded = stringToDouble(first, last, &boundedEnd);
        double raw = 0;
        const auto r = std::from_chars(first, last, raw);
        if (!sameBits(ours, values[i]) || end != last || !sameBits(bounded, values[i]) || boundedEnd != last ||
            !sameBits(raw, values[i]) || r.ptr != last) {
            std::fprintf(stderr, "round trip failed for %s\n", first);
            return false;
        }
    }

    volatile std::uint64_t sink = 0;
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
        f.writeOurs, f.writeRaw);
    const auto fromChars = [&] {
        double sum = 0;
        for (int i = 0; i < kCount; ++i) {
            const char* first = texts.data() + starts[i];
            double v = 0;
            const auto r = std::from_chars(first, first + lengths[i], v);
            sum += v;
            sum += static_cast<double>(r.ptr - texts.data());
        }
        sink = sink + static_cast<std::uint64_t>(sum != 0);
    };
    compare(
        [&] {
        double sum = 0;
        for (int i = 0; i < kCount; ++i) {
            const char* first = texts.data() + starts[i];
            char* end;
            sum += stringToDouble(first, first + lengths[i], &end);
            sum += static_cast<double>(end - texts.data());
        }
        sink = sink + static_cast<std::uint64_t>(sum != 0);
        },
        fromChars, f.readOurs, f.readRaw);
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
        fromChars, f.readNulEnded, f.readNulRaw);
    return true;
}

}  // namespace

int main() {
    std::mt19937_64 random(12345);
    struct Distribution {
        const char* name;
        std::function<std::vector<double>(std::mt19937_64&)> make;
    };
    const Distribution distributions[] = {
        {"random bits", randomBits}, {"uniform [0,1000)", uniform}, {"short decimals", shortDecimals}};
    double worst = 0;
    for (const Distribution& d : distributions) {
        Figures f{};
        if (!measure(d.make(random), f)) return 1;
        const double writeRatio = f.writeOurs / f.writeRaw;
        const double readRatio = f.readOurs / f.readRaw;
        const double nulEndedRatio = f.readNulEnded / f.readNulRaw;
        std::printf("%-17s write: ours %6.1f ns, to_chars %6.1f ns, ratio %.2f; "
                    "read: ours %6.1f ns, from_chars %6.1f ns, ratio %.2f; "
                    "NUL-ended read %6.1f ns against %6.1f ns, ratio %.2f\n",
                    d.name, f.writeOurs, f.writeRaw, writeRatio, f.readOurs, f.readRaw, readRatio, f.readNulEnded,
                    f.readNulRaw, nulEndedRatio);
        worst = std::max({worst, writeRatio, readRatio, nulEndedRatio});
    }
    std::printf("RATIO number_text %.2f\n", worst);
    return 0;
}
