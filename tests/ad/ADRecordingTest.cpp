/*
 * Checks what an AD recording stores, which sweeps a finished function accepts and which values
 * belong to which recording. Most tests go through record, which starts a recording, runs a lambda
 * on its independents and closes it into an ADFun that is then swept with Forward and Reverse. The
 * others call Independent, AbortRecording and the constructor by hand, to reach the states in
 * between. The active recording is state outside the tests' own objects, so a test that starts one
 * also ends it. Refusals are compared as whole texts through messageOf, so rewording a message
 * breaks a case here.
 */
#include "ADTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using adtest::ADFunction;
using adtest::messageOf;
using adtest::record;
using ksad::ADDouble;

// Parameter operands that cannot change a result record nothing; operations
// among parameters are plain arithmetic.
TEST(ADRecording, OperationsThatAreNotRecorded) {
    // One expression of a single variable, with what it must add to the recording and what it must
    // evaluate to.
    struct Case {
        const char* name;
        std::function<ADDouble(const ADDouble&)> f;
        // Counts only what the expression adds, so a result that is x itself or a constant has 0
        // here.
        std::size_t operations;
        double value;  // at x = 2
    };
    // A parameter is folded only if it is an operand of the operation at hand. In "x * x * 0" the
    // square is recorded before the zero is seen, so one operation stays although the result is
    // constant. In "2 * 3 + x" the 6 is computed at once and only the addition is recorded. "0 -
    // x" must be recorded because it changes the sign. Negative zero compares equal to zero, so "x
    // * -0" is folded too, and its check does not tell 0.0 from -0.0.
    const std::vector<Case> cases = {
        {"0 * x", [](const ADDouble& x) { return 0.0 * x; }, 0, 0.0},
        {"x * 0", [](const ADDouble& x) { return x * 0.0; }, 0, 0.0},
        {"1 * x", [](const ADDouble& x) { return 1.0 * x; }, 0, 2.0},
        {"x * 1", [](const ADDouble& x) { return x * 1.0; }, 0, 2.0},
        {"0 + x", [](const ADDouble& x) { return 0.0 + x; }, 0, 2.0},
        {"x + 0", [](const ADDouble& x) { return x + 0.0; }, 0, 2.0},
        {"x - 0", [](const ADDouble& x) { return x - 0.0; }, 0, 2.0},
        {"x / 1", [](const ADDouble& x) { return x / 1.0; }, 0, 2.0},
        {"0 / x", [](const ADDouble& x) { return 0.0 / x; }, 0, 0.0},
        {"parameters only", [](const ADDouble& x) { return x + sin(ADDouble(0.5)) * exp(ADDouble(1.0)) * 0.0; }, 0, 2.0},
        {"0 - x", [](const ADDouble& x) { return 0.0 - x; }, 1, -2.0},
        {"2 * 3 + x", [](const ADDouble& x) { return ADDouble(2.0) * 3.0 + x; }, 1, 8.0},
        {"x * x * 0", [](const ADDouble& x) { return x * x * 0.0; }, 1, 0.0},
        {"x * -0", [](const ADDouble& x) { return x * -0.0; }, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ksad::ADFun f =
            record([&](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{c.f(x[0])}; }, {2.0});
        // The 1 is the independent variable itself: "0 - x" must give 2 variables and "0 + x" must
        // give 1.
        EXPECT_EQ(f.size_var(), 1 + c.operations);
        // Replaying proves that a folded result is still a usable output, even where it is a
        // constant or the independent variable itself. The comparison is exact, which these small
        // values allow.
        EXPECT_EQ(f.Forward(0, {2.0}), std::vector<double>{c.value});
    }
}

TEST(ADRecording, ValuesWhileRecording) {
    std::vector<ADDouble> x = {ADDouble(3.0)};
    ksad::Independent(x);
    // At x = 3 the exponent is 0, so this is 1 * 4 + 1.5 = 5.5, readable before any function is
    // built.
    const ADDouble y = exp(x[0] - 3.0) * 4.0 + x[0] / 2.0;
    EXPECT_TRUE(y.isVariable());
    EXPECT_DOUBLE_EQ(y.value(), 5.5);
    // No ADFun closes this recording, so it has to be dropped by hand. Left active, it would break
    // the lifecycle test, which begins by expecting that none is.
    ksad::AbortRecording();
    // A default value is the parameter 0, and arithmetic on parameters works with no recording
    // active.
    const ADDouble constant;
    EXPECT_FALSE(constant.isVariable());
    EXPECT_EQ(constant.value(), 0.0);
    EXPECT_EQ((ADDouble(2.0) * 3.0 - 1.0).value(), 5.0);
    EXPECT_EQ(ksad::pow(ADDouble(2.0), 10.0).value(), 1024.0);
}

// Sweeps in the wrong order, at the wrong order or with the wrong sizes are refused.
TEST(ADRecording, SweepsOutOfOrderAreErrors) {
    // The product has the gradient (x1, x0), so a swapped or stale result shows in the check after
    // the refusal.
    const ADFunction F = [](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{x[0] * x[1]}; };
    // Each sequence is meant to fail at its last call. messageOf reports the first error thrown,
    // so an earlier call that failed would show up as a different text.
    struct Case {
        const char* name;
        std::function<void(ksad::ADFun&)> calls;
        const char* message;
    };
    // The cases with order 0 and 3 run Reverse on a function that has had no Forward at all and
    // still expect the message about the order. The order is therefore checked before the point.
    const std::vector<Case> cases = {
        {"Forward(1) first", [](ksad::ADFun& f) { f.Forward(1, {1.0, 0.0}); },
         "ADFun::Forward(1) needs a Forward(0) at the current point first"},
        {"Reverse(1) first", [](ksad::ADFun& f) { f.Reverse(1, {1.0}); },
         "ADFun::Reverse needs a Forward(0) at the current point first"},
        {"Reverse(2) first", [](ksad::ADFun& f) { f.Reverse(2, {1.0}); },
         "ADFun::Reverse needs a Forward(0) at the current point first"},
        {"Reverse(2) without Forward(1)",
         [](ksad::ADFun& f) {
             f.Forward(0, {1.0, 2.0});
             // A first-order reverse sweep needs only the values, so this one is accepted, and it
             // does not stand in for the Forward(1) that the next call needs.
             f.Reverse(1, {1.0});
             f.Reverse(2, {1.0});
         },
         "ADFun::Reverse(2) needs a Forward(1) at the current point first"},
        {"Reverse(2) after a new point",
         [](ksad::ADFun& f) {
             f.Forward(0, {1.0, 2.0});
             f.Forward(1, {1.0, 0.0});
             // Moving to a new point drops the first-order results of the old one. Without that,
             // Reverse(2) would mix the direction swept at (1, 2) with the values at (3, 2).
             f.Forward(0, {3.0, 2.0});
             f.Reverse(2, {1.0});
         },
         "ADFun::Reverse(2) needs a Forward(1) at the current point first"},
        {"Forward(2)",
         [](ksad::ADFun& f) {
             f.Forward(0, {1.0, 2.0});
             f.Forward(1, {1.0, 0.0});
             f.Forward(2, {0.0, 0.0});
         },
         "ADFun::Forward: orders above 1 are not supported"},
        {"Reverse(0)", [](ksad::ADFun& f) { f.Reverse(0, {1.0}); }, "ADFun::Reverse: the order must be 1 or 2"},
        {"Reverse(3)", [](ksad::ADFun& f) { f.Reverse(3, {1.0}); }, "ADFun::Reverse: the order must be 1 or 2"},
        {"a point of the wrong size", [](ksad::ADFun& f) { f.Forward(0, {1.0}); },
         "ADFun::Forward: the vector must have Domain() entries"},
        {"weights of the wrong size",
         [](ksad::ADFun& f) {
             f.Forward(0, {1.0, 2.0});
             // F has one output, so two weights are one too many. The valid Forward(0) before it
             // leaves the size as the only thing wrong.
             f.Reverse(1, {1.0, 1.0});
         },
         "ADFun::Reverse: the weights must have Range() entries"},
        {"RevSparseHes first", [](ksad::ADFun& f) { f.RevSparseHes(2, {true}); },
         "ADFun::RevSparseHes needs a ForSparseJac with the same q first"},
        {"RevSparseHes with another q",
         [](ksad::ADFun& f) {
             // With q = 1 the pattern has 2 x 1 entries and is accepted; the next call then asks
             // for q = 2, for which no forward pattern is stored.
             f.ForSparseJac(1, {true, true});
             f.RevSparseHes(2, {true});
         },
         "ADFun::RevSparseHes needs a ForSparseJac with the same q first"},
        {"a pattern of the wrong size", [](ksad::ADFun& f) { f.ForSparseJac(2, {true, false}); },
         "ADFun::ForSparseJac: the pattern must have Domain() x q entries"},
        {"a selection of the wrong size",
         [](ksad::ADFun& f) {
             f.ForSparseJac(1, {true, true});
             f.RevSparseHes(1, {});
         },
         "ADFun::RevSparseHes: the selection must have Range() entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new function, so no sweep of one case can satisfy the precondition of
        // another.
        ksad::ADFun f = record(F, {1.0, 1.0});
        EXPECT_EQ(messageOf([&] { c.calls(f); }), c.message);
        // The function stays usable after a refused call.
        EXPECT_EQ(f.Forward(0, {2.0, 3.0}), std::vector<double>{6.0});
        // At (2, 3) the derivatives are 3 by x0 and 2 by x1.
        EXPECT_EQ(f.Reverse(1, {1.0}), (std::vector<double>{3.0, 2.0}));
    }
}

// With an empty domain the outputs are constants, and results sized by Domain() are empty rather
// than errors.
TEST(ADRecording, NoIndependentVariables) {
    const ADFunction F = [](const std::vector<ADDouble>& x) {
        EXPECT_TRUE(x.empty());
        return std::vector<ADDouble>{ADDouble(3.0), ADDouble(2.0) * 5.0};
    };
    ksad::ADFun recorded = record(F, {});
    std::vector<ADDouble> none;
    // An empty independent vector is accepted with no recording active, while a vector with
    // entries is refused in that state. Both ways of building the function must behave alike.
    ksad::ADFun unrecorded(none, F(none));  // no Independent at all
    for (ksad::ADFun* f : {&recorded, &unrecorded}) {
        EXPECT_EQ(f->Domain(), 0u);
        EXPECT_EQ(f->Range(), 2u);
        EXPECT_EQ(f->Forward(0, {}), (std::vector<double>{3.0, 10.0}));
        EXPECT_EQ(f->Forward(1, {}), (std::vector<double>{0.0, 0.0}));
        EXPECT_TRUE(f->Reverse(1, {1.0, 1.0}).empty());
        EXPECT_TRUE(f->Reverse(2, {1.0, 1.0}).empty());
        // The pattern has Range() x q = 2 x 3 = 6 entries, all false because constants depend on
        // nothing.
        EXPECT_EQ(f->ForSparseJac(3, {}), std::vector<bool>(6, false));
        EXPECT_TRUE(f->RevSparseHes(3, {true, true}).empty());
    }
    // A default-constructed function has no inputs and no outputs, and can still be swept with an
    // empty point.
    ksad::ADFun empty;
    EXPECT_EQ(empty.Domain(), 0u);
    EXPECT_EQ(empty.Range(), 0u);
    EXPECT_TRUE(empty.Forward(0, {}).empty());
}

// A recording abandoned by an exception leaves no trace: the next one starts
// cleanly, and values of the abandoned one are refused rather than misread.
TEST(ADRecording, FailedRecordingThenGoodOne) {
    // Both are declared outside the lambda, so they outlive the exception and still carry the
    // identity of the abandoned recording.
    std::vector<ADDouble> stale = {ADDouble(1.0), ADDouble(2.0)};
    ADDouble staleProduct;
    EXPECT_EQ(messageOf([&] {
                  ksad::Independent(stale);
                  staleProduct = stale[0] * stale[1];
                  throw ErrorClass("Max operator not supported by current Algorithmic Differentiation implementation");
              }),
              "Max operator not supported by current Algorithmic Differentiation implementation");
    // Unwinding does not close a recording; it stays active until the next Independent replaces
    // it.
    EXPECT_TRUE(ksad::isRecording());

    std::vector<ADDouble> x = {ADDouble(1.0), ADDouble(2.0)};
    ksad::Independent(x);
    const char* foreign = "AD variable used outside the recording that made it";
    // The three checks cover a mix with a current variable, an operation with a parameter and a
    // function of one variable. Each operation must test its operands, since a stale index could
    // otherwise name some variable of the new recording.
    EXPECT_EQ(messageOf([&] { (void)(x[0] + staleProduct); }), foreign);
    EXPECT_EQ(messageOf([&] { (void)(staleProduct * 2.0); }), foreign);
    EXPECT_EQ(messageOf([&] { (void)sin(stale[1]); }), foreign);
    // This output is valid, so the refusal below can come only from the wrong independent vector.
    const std::vector<ADDouble> y = {x[0] * x[1] + x[1]};
    EXPECT_EQ(messageOf([&] { ksad::ADFun g(stale, y); }),
              "ADFun: the independent vector is not the one the recording started on");
    EXPECT_FALSE(ksad::isRecording());  // a failed construction discards the recording

    // The failed construction above ended the recording, so x has to be declared again, and once
    // more after the next failure.
    ksad::Independent(x);
    EXPECT_EQ(messageOf([&] { ksad::ADFun g(x, {staleProduct}); }),
              "ADFun: a dependent value belongs to another recording");
    ksad::Independent(x);
    const std::vector<ADDouble> z = {x[0] * x[1] + x[1]};
    ksad::ADFun f(x, z);
    EXPECT_FALSE(ksad::isRecording());
    // At (3, 4) the value is 3 * 4 + 4 = 16 and the gradient is (x1, x0 + 1) = (4, 4).
    EXPECT_EQ(f.Forward(0, {3.0, 4.0}), std::vector<double>{16.0});
    EXPECT_EQ(f.Reverse(1, {1.0}), (std::vector<double>{4.0, 4.0}));
    // The finished recording's variables belong to f now.
    EXPECT_EQ(messageOf([&] { (void)(x[0] * 2.0); }), foreign);
}

TEST(ADRecording, RecordingLifecycleErrors) {
    std::vector<ADDouble> x = {ADDouble(1.0)};
    EXPECT_EQ(messageOf([&] { ksad::ADFun g(x, {ADDouble(1.0)}); }),
              "ADFun: no recording is active; Independent must come first");
    ksad::Independent(x);
    ksad::AbortRecording();
    EXPECT_FALSE(ksad::isRecording());
    // Aborting does not turn x[0] back into a parameter: it still refers to the dropped recording
    // and is refused.
    EXPECT_EQ(messageOf([&] { (void)exp(x[0]); }), "AD variable used outside the recording that made it");
    // Independent must be given the same vector, unchanged.
    ksad::Independent(x);
    std::vector<ADDouble> changed = x;
    // The assignment replaces the variable with a parameter, so the copy no longer matches what
    // Independent marked. The output x[0] is valid, which leaves the vector as the only cause of
    // the error.
    changed[0] = 4.0;
    EXPECT_EQ(messageOf([&] { ksad::ADFun g(changed, {x[0]}); }),
              "ADFun: the independent vector is not the one the recording started on");
}

// Functions own their recordings: several can be swept in any interleaving,
// and a moved or replaced function keeps working.
TEST(ADRecording, FunctionsAreIndependentOfEachOther) {
    ksad::ADFun f = record([](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{x[0] * x[0]}; }, {1.0});
    ksad::ADFun g = record([](const std::vector<ADDouble>& x) { return std::vector<ADDouble>{sin(x[0])}; }, {1.0});
    // Both functions are swept forward before either is reversed. If they shared their values, f
    // would be reversed at the point of g: the expected results are 2 * 3 = 6 and cos 0 = 1.
    f.Forward(0, {3.0});
    g.Forward(0, {0.0});
    EXPECT_EQ(f.Reverse(1, {1.0}), std::vector<double>{6.0});
    EXPECT_EQ(g.Reverse(1, {1.0}), std::vector<double>{1.0});
    // The move carries the stored point along, so h can be reversed without a new Forward(0).
    ksad::ADFun h = std::move(f);
    EXPECT_EQ(h.Reverse(1, {1.0}), std::vector<double>{6.0});
    std::vector<ADDouble> x = {ADDouble(1.0)};
    ksad::Independent(x);
    // Dependent closes the active recording into an existing function and replaces the square it
    // held, so the value at 2 is now 10 and not 4.
    h.Dependent(x, {x[0] * 5.0});
    EXPECT_EQ(h.Forward(0, {2.0}), std::vector<double>{10.0});
}

}  // namespace
