/*
 * Declares the functions that drive the reentrant scanner and the parser: initialise the scanner,
 * attach the parser data, load a buffer, run ksolparse, delete the buffer, destroy the scanner.
 * The scanner travels as an opaque void pointer.
 */
#ifndef KS_KSOLSCANNER_H
#define KS_KSOLSCANNER_H

class KsOption;
struct KsoLParserData;
struct KsgLParserData;
struct yy_buffer_state;

// Entry points of the generated KsoL scanner and parser.
int ksollex_init(void** scanner);
int ksollex_destroy(void* scanner);
void ksolset_extra(KsoLParserData* data, void* scanner);
void ksolset_lineno(int line, void* scanner);
int ksolget_lineno(void* scanner);
char* ksolget_text(void* scanner);
yy_buffer_state* ksol_scan_string(const char* text, void* scanner);
yy_buffer_state* ksol_scan_bytes(const char* bytes, int length, void* scanner);
void ksol_delete_buffer(yy_buffer_state* buffer, void* scanner);
int ksolparse(KsOption* option, KsoLParserData* parserData, KsgLParserData* ksglData);

#endif
