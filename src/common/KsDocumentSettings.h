#ifndef KS_KSDOCUMENTSETTINGS_H
#define KS_KSDOCUMENTSETTINGS_H

// The settings that the KsiL, KsoL and KsrL writers share: every document the
// system writes names the same namespace, schema location and stylesheets.
namespace KsDocumentSettings {

// The declaration every written document starts with.
inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Domain-style name of the documents' namespace.
inline constexpr const char* kNamespaceName = "kssolverservice.example.org";

// Base URL of the schemas; the writers append the version and the schema file.
inline constexpr const char* kSchemaBaseUrl = "http://kssolverservice.example.org/schemas/";

// The schema version written after the base URL.
inline constexpr const char* kSchemaVersion = "2.0";

// Base URL of the stylesheets; the writers append the stylesheet file.
inline constexpr const char* kStylesheetBaseUrl = "http://kssolverservice.example.org/Ks/stylesheets/";

// The W3C namespaces the root elements declare.
inline constexpr const char* kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

}  // namespace KsDocumentSettings

#endif
