#ifndef KS_TEST_XMLCHECK_H
#define KS_TEST_XMLCHECK_H

#include <gtest/gtest.h>

#include <string>

namespace kstest {

// Runs xmllint --noout on the document; success when it is well-formed XML,
// otherwise a failure carrying xmllint's complaint.
::testing::AssertionResult isWellFormedXml(const std::string& document);

}  // namespace kstest

#define EXPECT_WELL_FORMED_XML(doc) EXPECT_TRUE(::kstest::isWellFormedXml(doc))

#endif
