#ifndef KS_TEST_APP_RESULTTEXT_H
#define KS_TEST_APP_RESULTTEXT_H

#include <string>

namespace apptest {

// The text of the first element of that name, entities decoded; "<none>" when
// the document has no such element.
std::string elementText(const std::string& document, const std::string& name);

// The value of the first attribute of that name on the first element of that
// name; "<none>" when there is none.
std::string attributeOf(const std::string& document, const std::string& element, const std::string& attribute);

// The result document printed among other output: from its XML declaration to
// the end of its root element; empty when there is none.
std::string resultDocumentIn(const std::string& output);

// How many result documents the text holds.
int countOfResultDocuments(const std::string& text);

}  // namespace apptest

#endif
