/*
 * Applies settings to a back-end that buildSolverInstance has already loaded. Fixed defaults go in
 * first, then the document's "osi", "cbc" and "symphony" options and the starting values, so a
 * later setting replaces an earlier one. Osi options are looked up in name tables that lead to a
 * typed setter, Cbc options become a command-line style argument vector held in m_msCbcArgs, and
 * SYMPHONY options are passed on as text. The objective offset is turned for SYMPHONY at the very
 * end, once nothing else can change it.
 */
#include "QuillonSolver.h"

#include "ErrorClass.h"
#include "KsBackEndModules.h"
#include "KsNumberText.h"

#include "CoinError.hpp"
#include "OsiSolverInterface.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

// How a name of the Osi enumerations may be used: the read-only solver name
// and the markers that end each enumeration are never handed to the back-end.
enum class OsiNameUse { settable, readOnly, listEnd };

// The enumerator is held as an int so that tables for different Osi enumerations share one type;
// the setters cast it back to the enumeration of their own table.
struct OsiName {
    const char* name;
    int value;
    OsiNameUse use;
};

const OsiName kHintParams[] = {
    {"OsiDoPresolveInInitial", OsiDoPresolveInInitial, OsiNameUse::settable},
    {"OsiDoDualInInitial", OsiDoDualInInitial, OsiNameUse::settable},
    {"OsiDoPresolveInResolve", OsiDoPresolveInResolve, OsiNameUse::settable},
    {"OsiDoDualInResolve", OsiDoDualInResolve, OsiNameUse::settable},
    {"OsiDoScale", OsiDoScale, OsiNameUse::settable},
    {"OsiDoCrash", OsiDoCrash, OsiNameUse::settable},
    {"OsiDoReducePrint", OsiDoReducePrint, OsiNameUse::settable},
    {"OsiDoInBranchAndCut", OsiDoInBranchAndCut, OsiNameUse::settable},
    {"OsiLastHintParam", OsiLastHintParam, OsiNameUse::listEnd},
};

const OsiName kHintStrengths[] = {
    {"OsiHintIgnore", OsiHintIgnore, OsiNameUse::settable},
    {"OsiHintTry", OsiHintTry, OsiNameUse::settable},
    {"OsiHintDo", OsiHintDo, OsiNameUse::settable},
    {"OsiForceDo", OsiForceDo, OsiNameUse::settable},
};

const OsiName kStrParams[] = {
    {"OsiProbName", OsiProbName, OsiNameUse::settable},
    {"OsiSolverName", OsiSolverName, OsiNameUse::readOnly},
    {"OsiLastStrParam", OsiLastStrParam, OsiNameUse::listEnd},
};

const OsiName kDblParams[] = {
    {"OsiDualObjectiveLimit", OsiDualObjectiveLimit, OsiNameUse::settable},
    {"OsiPrimalObjectiveLimit", OsiPrimalObjectiveLimit, OsiNameUse::settable},
    {"OsiDualTolerance", OsiDualTolerance, OsiNameUse::settable},
    {"OsiPrimalTolerance", OsiPrimalTolerance, OsiNameUse::settable},
    {"OsiObjOffset", OsiObjOffset, OsiNameUse::settable},
    {"OsiLastDblParam", OsiLastDblParam, OsiNameUse::listEnd},
};

const OsiName kIntParams[] = {
    {"OsiMaxNumIteration", OsiMaxNumIteration, OsiNameUse::settable},
    {"OsiMaxNumIterationHotStart", OsiMaxNumIterationHotStart, OsiNameUse::settable},
    {"OsiNameDiscipline", OsiNameDiscipline, OsiNameUse::settable},
    {"OsiLastIntParam", OsiLastIntParam, OsiNameUse::listEnd},
};

// The highest level of SYMPHONY's preprocessor that solves every small model.
constexpr int kSymphonyPreprocessingLevel = 2;

// Returns a pointer into the static table, or null for an unknown name. The comparison is exact,
// including case.
const OsiName* findOsiName(const OsiName* table, size_t count, const std::string& name) {
    for (size_t k = 0; k < count; ++k) {
        if (name == table[k].name) return &table[k];
    }
    return nullptr;
}

// Only the exact text "true" switches a hint on; "True" or "1" switches it off.
void applyHint(OsiSolverInterface& solver, int key, const std::string& value, OsiHintStrength strength) {
    solver.setHintParam(static_cast<OsiHintParam>(key), value == "true", strength);
}

// This setter and the two below ignore the strength, which they accept only so that all four fit
// the same function pointer.
void applyStr(OsiSolverInterface& solver, int key, const std::string& value, OsiHintStrength) {
    solver.setStrParam(static_cast<OsiStrParam>(key), value);
}

void applyDbl(OsiSolverInterface& solver, int key, const std::string& value, OsiHintStrength) {
    solver.setDblParam(static_cast<OsiDblParam>(key), correctlyRoundedStringToDouble(value.c_str()));
}

void applyInt(OsiSolverInterface& solver, int key, const std::string& value, OsiHintStrength) {
    solver.setIntParam(static_cast<OsiIntParam>(key), optionIntegerValue(value));
}

// The four option types, each with its name table and setter.
struct OsiOptionType {
    const char* type;
    const OsiName* names;
    size_t nameCount;
    void (*apply)(OsiSolverInterface&, int, const std::string&, OsiHintStrength);
};

const OsiOptionType kOsiOptionTypes[] = {
    {"OsiHintParam", kHintParams, std::size(kHintParams), applyHint},
    {"OsiStrParam", kStrParams, std::size(kStrParams), applyStr},
    {"OsiDblParam", kDblParams, std::size(kDblParams), applyDbl},
    {"OsiIntParam", kIntParams, std::size(kIntParams), applyInt},
};

}  // namespace

void QuillonSolver::setSolverOptions() {
    m_bSolverOptionsSet = true;
    try {
        if (!m_bSolverInstanceBuilt || m_osiSolver == nullptr) {
            throw ErrorClass("the solver instance must be built before its options are set");
        }
        // Runs even without an option document, since the objective constant reaches the back-end
        // here.
        applyFixedOptions();
        // Options already present as an object take precedence; the text in m_sKsol is parsed only
        // when there is none.
        if (m_option == nullptr && !m_sKsol.empty()) {
            delete m_ksolReader;
            m_ksolReader = new KsoLReader();
            m_option = m_ksolReader->readKsoL(m_sKsol);
        }
        if (m_option != nullptr && m_option->getNumberOfSolverOptions() > 0) {
            applyOsiOptions();
            if (solverNameContains("cbc")) buildCbcArguments();
            if (solverNameContains("symphony")) applySymphonyOptions();
            if (m_option->getNumberOfInitialVariableValues() > 0) applyInitialVariableValues();
        }
        // SYMPHONY minimises the negated objective, so the offset turns with it,
        // whether it came from the instance or from an "osi" option.
        if (symphonyMaximises()) {
            double offset = 0.0;
            m_osiSolver->getDblParam(OsiObjOffset, offset);
            m_osiSolver->setDblParam(OsiObjOffset, -offset);
        }
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::printed, ErrorResult::fresh);
    } catch (const CoinError& e) {
        throwErrorResult(*m_ksrlWriter, quillonCoinErrorMessage(e), ErrorNotice::printed, ErrorResult::fresh);
    }
}

void QuillonSolver::applyFixedOptions() {
    m_osiSolver->setHintParam(OsiDoReducePrint, true, OsiHintTry);
    // Osi subtracts its offset from the objective, so the constant goes in negated.
    const double* constants = m_instance->getObjectiveConstants();
    // A constant of 10 is stored as -10, and subtracting -10 adds the 10 back. Without a constant
    // the offset is set to 0, which also clears an older value.
    m_osiSolver->setDblParam(OsiObjOffset, constants != nullptr ? -constants[0] : 0.0);
    if (solverNameContains("symphony")) {
        OsiSymSolverInterface* symphony = symphonyBackEnd();
        // The name alone is not enough: "vol-symphony" contains "symphony" but gets Vol, and then
        // there is no SYMPHONY object to set parameters on.
        if (symphony != nullptr) {
            const KsSymphonyModule& module = loadSymphonyModule();
            module.setIntParam(*symphony, "verbosity", -2);
            // From level 3 on, SYMPHONY's preprocessor crashes on tiny degenerate
            // integer programs; the document's own options may still choose one.
            module.setIntParam(*symphony, "prep_level", kSymphonyPreprocessingLevel);
        }
    }
}

// Two passes are needed because a strength may follow the hints it governs. If OsiDoScale comes
// first and OsiForceDo after it, the scaling hint is still set with OsiForceDo.
void QuillonSolver::applyOsiOptions() {
    const std::vector<SolverOption*> options = m_option->getSolverOptions("osi");

    // The strength applies to every hint, wherever it stands in the document.
    OsiHintStrength strength = OsiHintTry;
    for (const SolverOption* option : options) {
        if (option->type != "OsiHintStrength") continue;
        const OsiName* entry = findOsiName(kHintStrengths, std::size(kHintStrengths), option->name);
        // The strength is read from the option's name, not its value. With several strengths the
        // last known one wins, and unknown names leave the current one in place.
        if (entry != nullptr) strength = static_cast<OsiHintStrength>(entry->value);
    }

    for (const SolverOption* option : options) {
        for (const OsiOptionType& type : kOsiOptionTypes) {
            if (option->type != type.type) continue;
            const OsiName* entry = findOsiName(type.names, type.nameCount, option->name);
            // An unknown name is skipped without a message, while a known name that may not be set
            // is reported below.
            if (entry == nullptr) break;
            if (entry->use != OsiNameUse::settable) {
                std::cout << "osi option " << option->name << " of type " << option->type << " skipped: "
                          << (entry->use == OsiNameUse::readOnly ? "the parameter is read-only"
                                                                 : "the name only marks the end of its list")
                          << std::endl;
                break;
            }
            type.apply(*m_osiSolver, entry->value, option->value, strength);
            break;
        }
    }
}

// An option "log" with value "1" becomes "-log=1", and one without a value becomes just "-log".
// The first entry stands where a command line has its program name. "-solve" and "-quit" come last
// because Cbc works through its arguments in order, and the options must be in force before
// solving starts.
void QuillonSolver::buildCbcArguments() {
    std::vector<std::string> entries = {"Ks"};
    for (const SolverOption* option : m_option->getSolverOptions("cbc")) {
        entries.push_back(option->value.empty() ? "-" + option->name : "-" + option->name + "=" + option->value);
    }
    entries.push_back("-solve");
    entries.push_back("-quit");
    setCbcArguments(entries);
}

void QuillonSolver::buildDefaultCbcArguments() { setCbcArguments({"Ks", "-log=0", "-solve", "-quit"}); }

// Replaces any vector held from before, so building the arguments repeatedly does not leak.
void QuillonSolver::setCbcArguments(const std::vector<std::string>& entries) {
    releaseCbcArguments();
    // Entries stay null until copied, so a failed copy leaves a vector that can be released.
    m_msCbcArgs = new char*[entries.size()]();
    // The count is set before the copying, because releaseCbcArguments relies on it to free the
    // entries made so far if an allocation throws.
    m_iNumberOfCbcArgs = static_cast<int>(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        // The extra character holds the terminating NUL, which the copy below includes.
        m_msCbcArgs[k] = new char[entries[k].size() + 1];
        std::memcpy(m_msCbcArgs[k], entries[k].c_str(), entries[k].size() + 1);
    }
}

void QuillonSolver::releaseCbcArguments() {
    if (m_msCbcArgs != nullptr) {
        for (int k = 0; k < m_iNumberOfCbcArgs; ++k) delete[] m_msCbcArgs[k];
        delete[] m_msCbcArgs;
    }
    // Resetting both members makes a second release harmless, as when the destructor runs after an
    // earlier release.
    m_msCbcArgs = nullptr;
    m_iNumberOfCbcArgs = 0;
}

// Names are not checked against a table here. Since applyFixedOptions has already run, a
// "prep_level" or "verbosity" in the document replaces the fixed value.
void QuillonSolver::applySymphonyOptions() {
    OsiSymSolverInterface* symphony = symphonyBackEnd();
    if (symphony == nullptr) return;
    const KsSymphonyModule& module = loadSymphonyModule();
    for (const SolverOption* option : m_option->getSolverOptions("symphony")) {
        module.setTextParam(*symphony, option->name.c_str(), option->value.c_str());
    }
}

// Builds a complete starting point, because setColSolution takes a value for every column.
// Variables without a given value start at the point of their range nearest to zero.
void QuillonSolver::applyInitialVariableValues() {
    const int n = m_instance->getVariableNumber();
    const double* lower = m_instance->getVariableLowerBounds();
    const double* upper = m_instance->getVariableUpperBounds();
    std::vector<double> start(static_cast<size_t>(std::max(n, 0)), 0.0);
    std::vector<bool> given(start.size(), false);

    const int count = m_option->getNumberOfInitialVariableValues();
    IndexValue** values = m_option->getInitialVariableValues();
    for (int k = 0; k < count; ++k) {
        const IndexValue* entry = values[k];
        if (entry == nullptr) continue;
        // The check comes before the index is used to write into start and given. If an index
        // appears twice, the later value stays.
        checkInitialValue(*entry, n, lower, upper);
        start[entry->idx] = entry->value;
        given[entry->idx] = true;
    }
    for (int i = 0; i < n; ++i) {
        if (given[i]) continue;
        // Bounds of 2 and 10 give 2, bounds of -8 and -3 give -3, and bounds of -1 and 4 keep the
        // 0 from the initial fill. Infinite bounds are never chosen by ordinary ranges, as only
        // the bound on zero's side is used.
        if (lower[i] > 0) {
            start[i] = lower[i];
        } else if (upper[i] < 0) {
            start[i] = upper[i];
        }
    }
    m_osiSolver->setColSolution(start.data());
}
