/*
 * Compares two option records member by member, through tables that pair each member's name with a
 * pointer to it. Test tables use the same pointer types to say which member a case sets. A member
 * added to the record is compared only once it is entered in these lists as well; until then a
 * difference in it goes unseen.
 */
#ifndef KS_TEST_APP_OPTIONFIELDS_H
#define KS_TEST_APP_OPTIONFIELDS_H

#include "KsSolverServiceOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace apptest {

using StringField = std::string KsSolverServiceOptions::*;
using FlagField = bool KsSolverServiceOptions::*;

struct NamedString {
    const char* name;
    StringField field;
};

struct NamedFlag {
    const char* name;
    FlagField field;
};

// One token gives both the printed name and the pointer, so the two cannot drift apart.
#define APPTEST_STRING(m) {#m, &KsSolverServiceOptions::m}
inline const NamedString kStringFields[] = {
    APPTEST_STRING(m_sConfigFile),     APPTEST_STRING(m_sKsilFile),        APPTEST_STRING(m_sKsil),
    APPTEST_STRING(m_sKsolFile),       APPTEST_STRING(m_sKsol),            APPTEST_STRING(m_sKsrlFile),
    APPTEST_STRING(m_sKsrl),           APPTEST_STRING(m_sInsListFile),     APPTEST_STRING(m_sInsList),
    APPTEST_STRING(m_sServiceLocation), APPTEST_STRING(m_sServiceMethod),  APPTEST_STRING(m_sKsplInputFile),
    APPTEST_STRING(m_sKsplOutputFile), APPTEST_STRING(m_sKsplInput),       APPTEST_STRING(m_sKsplOutput),
    APPTEST_STRING(m_sMpsFile),        APPTEST_STRING(m_sMps),             APPTEST_STRING(m_sNlFile),
    APPTEST_STRING(m_sNl),             APPTEST_STRING(m_sDatFile),         APPTEST_STRING(m_sDat),
    APPTEST_STRING(m_sGamsControlFile), APPTEST_STRING(m_sSolverName),     APPTEST_STRING(m_sBrowser),
    APPTEST_STRING(m_sJobID),
};
#undef APPTEST_STRING

inline const NamedFlag kFlagFields[] = {
    {"m_bInvokeHelp", &KsSolverServiceOptions::m_bInvokeHelp},
    {"m_bWriteVersion", &KsSolverServiceOptions::m_bWriteVersion},
    {"m_bQuit", &KsSolverServiceOptions::m_bQuit},
    {"m_bExit", &KsSolverServiceOptions::m_bExit},
};

// Every member of actual equals the same member of expected.
inline void expectSameOptions(const KsSolverServiceOptions& actual, const KsSolverServiceOptions& expected) {
    // EXPECT and not ASSERT, so one run reports every listed member that differs, each by its
    // name.
    for (const NamedString& s : kStringFields) EXPECT_EQ(actual.*s.field, expected.*s.field) << s.name;
    for (const NamedFlag& f : kFlagFields) EXPECT_EQ(actual.*f.field, expected.*f.field) << f.name;
}

}  // namespace apptest

#endif
