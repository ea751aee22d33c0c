#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "KsInstance.h"
#include "KsNlConverter.h"
#include "KsiLReader.h"
#include "XmlCheck.h"
#include "NlBinaryWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kNlData = "../nl/data/";

std::string temporaryFile(const std::string& name, const std::string& content) {
    const std::string path = testing::TempDir() + name;
    // Binary nl files hold NUL bytes, which the file utility leaves out.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string var(int idx, const char* coef = "1") {
    return "<variable  idx=\"" + std::to_string(idx) + "\"  coef=\"" + coef + "\"/>";
}

std::string num(const char* value) { return std::string("<number  value=\"") + value + "\" type=\"real\"/>"; }

std::string treeXml(KsInstance* instance, int row) {
    KsExpressionTree* tree = instance->getNonlinearExpressionTree(row);
    return tree == nullptr ? "" : tree->m_rootNode->getNodeXml();
}

// Converts the file, returning the trace printed on the way.
std::string convert(KsNlConverter& converter) {
    testing::internal::CaptureStdout();
    try {
        converter.createKsInstance();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

TEST(KsNlConverter, LinearModelWithItsTraceAndSqueezedZero) {
    testing::internal::CaptureStdout();
    KsNlConverter converter(kNlData + "linear.nl");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "number of nonzeros =   6\nnumber of variable =   2\nnumber of constraints =   3\n"
              "number of objs =   1\nnumber of ranges =   0\nnumber of equations =   0\nStart f_read()\n");
    const std::string trace = convert(converter);
    KsInstance* instance = converter.m_instance;

    // Ten groups, each with its pair of lines; the two variables form group 8.
    EXPECT_EQ(trace.substr(0, trace.find("A-matrix")),
              "LOWER = 0\nUPPER = 0\nLOWER = 0\nUPPER = 0\nLOWER = 0\nUPPER = 0\nLOWER = 0\nUPPER = 0\n"
              "LOWER = 0\nUPPER = 0\nLOWER = 0\nUPPER = 0\nLOWER = 0\nUPPER = 0\nLOWER = 0\nUPPER = 2\n"
              "LOWER = 2\nUPPER = 2\nLOWER = 2\nUPPER = 2\n");
    EXPECT_NE(trace.find("A-matrix elements: 1 3 1 2 1 0 \nA-matrix rowinfo: 0 1 2 0 1 2 \n"
                         "A-matrix colstart: 0 3 6 \ncol 0 from 0 to 2\ncol 1 from 3 to 5\nsqueeze out element 5\n"
                         "A-matrix elements: 1 3 1 2 1 \nA-matrix rowinfo: 0 1 2 0 1 \nA-matrix colstart: 0 3 5 \n"
                         "A-matrix nonzeroes: 5; nsqueezed: 1\n"),
              std::string::npos)
        << trace;

    ASSERT_EQ(instance->getVariableNumber(), 2);
    EXPECT_EQ(instance->getVariableUpperBounds()[0], DBL_MAX);
    EXPECT_EQ(instance->getVariableLowerBounds()[1], 0.0);
    EXPECT_EQ(std::string(instance->getVariableTypes(), 2), "CC");
    EXPECT_EQ(instance->instanceData->variables->var[0]->name, "x");
    ASSERT_EQ(instance->getConstraintNumber(), 3);
    EXPECT_EQ(instance->getConstraintLowerBounds()[0], -DBL_MAX);
    EXPECT_EQ(instance->getConstraintUpperBounds()[1], 6.0);
    EXPECT_EQ(instance->instanceData->constraints->con[2]->name, "c3");
    EXPECT_EQ(instance->getObjectiveMaxOrMins()[0], "max");
    EXPECT_EQ(instance->getObjectiveConstants()[0], 1.0);
    EXPECT_EQ(instance->instanceData->objectives->obj[0]->name, "profit");
    EXPECT_EQ(instance->getLinearConstraintCoefficientNumber(), 5);
    EXPECT_EQ(instance->getNumberOfNonlinearExpressions(), 0);
    SparseMatrix* columns = instance->getLinearConstraintCoefficientsInColumnMajor();
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(std::vector<int>(columns->starts, columns->starts + 3), (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(std::vector<double>(columns->values, columns->values + 5), (std::vector<double>{1, 3, 1, 2, 1}));
}

TEST(KsNlConverter, NonlinearModelTreesTypesAndConstants) {
    KsNlConverter converter(kNlData + "nonlinear.nl");
    const std::string trace = convert(converter);
    KsInstance* instance = converter.m_instance;
    EXPECT_NE(trace.find("WALK THE TREE FOR NONLINEAR CONSTRAINT TERMS:  2\n"), std::string::npos);
    EXPECT_NE(trace.find("WALK THE TREE FOR NONLINEAR OBJECTIVE TERMS  1\n"), std::string::npos);
    // Integer x1 among the nonlinear ones; binary x4 and integer x5 among the linear ones.
    EXPECT_EQ(std::string(instance->getVariableTypes(), 6), "CICCBI");
    // The linear row keeps its constant; the J zeros of nonlinear-only variables are gone.
    EXPECT_EQ(instance->getConstraintNumber(), 3);
    EXPECT_EQ(instance->instanceData->constraints->con[2]->constant, 1.5);
    EXPECT_EQ(instance->getLinearConstraintCoefficientNumber(), 4);
    EXPECT_EQ(instance->getNumberOfNonlinearExpressions(), 3);

    // The defined variable 2*x0 + sin(x1) is written out at each of its two uses.
    const std::string v6 = "<sum>" + var(0, "2") + "<sin>" + var(1) + "</sin></sum>";
    const std::string c0 = treeXml(instance, 0);
    EXPECT_EQ(c0, "<plus>" + v6 + "<power>" + var(2) + num("3") + "</power></plus>");
    const std::string objective = treeXml(instance, -1);
    EXPECT_EQ(objective, "<sum>" + v6 + "<power>" + num("3") + var(3) + "</power><exp>" + var(1) + "</exp>" +
                             num(".5") + "</sum>");
    // x^2 is a square.
    const std::string square = "<minus><divide><square>" + var(0) + "</square>";
    EXPECT_EQ(treeXml(instance, 1).substr(0, square.size()), square);
    EXPECT_EQ(instance->getObjectiveConstants()[0], 0.0);
    // Only the exact zeros of G go.
    SparseVector* g = instance->getObjectiveCoefficients()[0];
    ASSERT_EQ(g->number, 1);
    EXPECT_EQ(g->indexes[0], 5);
}

// The trace ends with the instance as KsiL, which reads back to the same
// model, and the model listing.
TEST(KsNlConverter, TraceShowsTheInstanceAsKsiLAndAsAListing) {
    KsNlConverter converter(kNlData + "nonlinear.nl");
    const std::string trace = convert(converter);
    KsInstance* instance = converter.m_instance;
    const std::string start = "WRITE THE INSTANCE\n";
    const std::string done = "\nDONE WRITE THE INSTANCE\n";
    const size_t from = trace.find(start);
    const size_t to = trace.find(done);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string ksil = trace.substr(from + start.size(), to - from - start.size());
    EXPECT_WELL_FORMED_XML(ksil);
    EXPECT_EQ(trace.substr(to + done.size()), instance->printModel() + "\n");
    KsiLReader reader;
    testing::internal::CaptureStdout();
    KsInstance* read = reader.readKsiL(ksil);
    testing::internal::GetCapturedStdout();
    for (int row = -1; row < 3; ++row) EXPECT_EQ(treeXml(read, row), treeXml(instance, row)) << row;
    EXPECT_EQ(read->printModel(), instance->printModel());
}

TEST(KsNlConverter, BinaryFileGivesTheSameInstance) {
    for (const char* name : {"linear.nl", "nonlinear.nl"}) {
        KsNlConverter text(kNlData + name);
        convert(text);
        KsNlConverter binary(temporaryFile(std::string("binary-") + name, binaryNlOfFile(kNlData + name, {true, false})));
        convert(binary);
        KsInstance* a = text.m_instance;
        KsInstance* b = binary.m_instance;
        const int n = a->getVariableNumber();
        ASSERT_EQ(b->getVariableNumber(), n);
        EXPECT_EQ(std::string(a->getVariableTypes(), n), std::string(b->getVariableTypes(), n));
        EXPECT_EQ(std::vector<double>(a->getVariableLowerBounds(), a->getVariableLowerBounds() + n),
                  std::vector<double>(b->getVariableLowerBounds(), b->getVariableLowerBounds() + n));
        EXPECT_EQ(a->getLinearConstraintCoefficientNumber(), b->getLinearConstraintCoefficientNumber());
        for (int row = -1; row < a->getConstraintNumber(); ++row) EXPECT_EQ(treeXml(a, row), treeXml(b, row)) << row;
    }
}

TEST(KsNlConverter, RefusesOperatorsWithoutANodeKind) {
    const std::string linear = KsFileUtil().readFileToString((kNlData + "linear.nl").c_str());
    struct Case {
        const char* expression;
        int number;
    };
    const Case cases[] = {{"o13\nv0\n", 13}, {"o11\n1\nv0\n", 11}, {"o42\nv0\n", 42}, {"o35\no22\nv0\nn1\nn1\nn2\n", 35}};
    for (const Case& c : cases) {
        std::string content = linear;
        content.replace(content.find("O0 1\t#profit\nn1\n"), 16, std::string("O0 1\n") + c.expression);
        content.replace(content.find(" 0 0\t# nonlinear constraints"), 4, " 0 1");
        KsNlConverter converter(temporaryFile("operator.nl", content));
        try {
            convert(converter);
            ADD_FAILURE() << c.number;
        } catch (const ErrorClass& e) {
            EXPECT_EQ(e.m_sErrorMessage,
                      "\n\nERROR:  An unsupported operator found, AMPL operator number =  " + std::to_string(c.number) + "\n");
        }
        // The half-built instance stays with the converter, but a second call does not pass it off as converted.
        EXPECT_THROW(convert(converter), ErrorClass) << c.number;
    }
}

TEST(KsNlConverter, SeveralObjectivesKeepOrderSenseAndSmallCoefficients) {
    const std::string content =
        "g3 1 1 0\n 2 0 2 0 0\n 0 1\n 0 0\n 0 1 0\n 0 0 0 1\n 0 0 0 0 0\n 0 3\n 0 0\n 0 0 0 0 0\n"
        "O0 0\no5\nv0\nn2\nO1 1\nn-4\nb\n3\n3\nk1\n0\nG0 1\n0 0\nG1 2\n0 1e-13\n1 1\n";
    KsNlConverter converter(temporaryFile("objectives.nl", content));
    convert(converter);
    KsInstance* instance = converter.m_instance;
    ASSERT_EQ(instance->getObjectiveNumber(), 2);
    EXPECT_EQ(instance->getObjectiveMaxOrMins()[0], "min");
    EXPECT_EQ(instance->getObjectiveMaxOrMins()[1], "max");
    EXPECT_EQ(instance->getObjectiveConstants()[1], -4.0);
    EXPECT_EQ(treeXml(instance, -1), "<square>" + var(0) + "</square>");
    EXPECT_EQ(treeXml(instance, -2), "");
    EXPECT_EQ(instance->getObjectiveCoefficients()[0]->number, 0);
    SparseVector* second = instance->getObjectiveCoefficients()[1];
    ASSERT_EQ(second->number, 2);
    EXPECT_EQ(second->values[0], 1e-13);
}

TEST(KsNlConverter, DeepTreesAndDefinedVariablesChainsAreBuiltWithoutRecursion) {
    // -(-(...-(v2)...)) where v2 = v1 + x0 and v1 = x0 * x0.
    const int depth = 300000;
    std::string content =
        "g3 1 1 0\n 1 0 1 0 0\n 0 1\n 0 0\n 0 1 0\n 0 0 0 1\n 0 0 0 0 0\n 0 1\n 0 0\n 2 0 0 0 0\n"
        "V1 0 0\no2\nv0\nv0\nV2 1 0\n0 1\nv1\nO0 0\n";
    for (int i = 0; i < depth; ++i) content += "o16\n";
    content += "v2\nx1\n0 3\nb\n3\nk0\nG0 1\n0 0\n";
    KsNlConverter converter(temporaryFile("deep.nl", content));
    convert(converter);
    double x = 3.0;
    EXPECT_EQ(converter.m_instance->calculateFunctionValue(-1, &x, true), 12.0);
    EXPECT_TRUE(converter.createKsInstance());
}

// Integer variables close each nonlinear group; linear binaries and integers come last.
TEST(KsNlConverter, VariableTypesFollowTheHeaderGroups) {
    const std::string content =
        "g3 1 1 0\n 9 0 1 0 0\n 0 1\n 0 0\n 4 6 2\n 0 0 0 1\n 1 1 1 1 1\n 0 0\n 0 0\n 0 0 0 0 0\n"
        "O0 0\nn0\nb\n3\n3\n3\n3\n3\n3\n3\n0 0 1\n3\n";
    KsNlConverter converter(temporaryFile("groups.nl", content));
    const std::string trace = convert(converter);
    EXPECT_EQ(std::string(converter.m_instance->getVariableTypes(), 9), "CICICICBI");
    EXPECT_NE(trace.find("LOWER = 4\nUPPER = 5\nLOWER = 5\nUPPER = 6\nLOWER = 6\nUPPER = 6\nLOWER = 6\nUPPER = 7\n"),
              std::string::npos)
        << trace;
}

TEST(KsNlConverter, ReadFailureIsAnError) {
    EXPECT_THROW(KsNlConverter(temporaryFile("bad.nl", "g3 1 1 0\n")), ErrorClass);
}

}  // namespace
