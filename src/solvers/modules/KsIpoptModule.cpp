// Ipopt, loaded the first time a run asks for it. Its TNLP hands every
// callback to the program's KsNlpCallbacks; nothing of the program is linked in.
#include "KsBackEndModules.h"

#include "IpIpoptApplication.hpp"
#include "IpTNLP.hpp"

#include <cstdarg>
#include <cstdio>
#include <type_traits>

// Offers Ipopt as a table of plain functions that work on an opaque application object. The caller
// creates the application, sets options, has the option file read and then calls optimize, which
// wraps the callbacks in a TNLP for the length of the solve. Status codes cross the boundary as
// ints and texts as strings, so these assertions stop the build where Ipopt's types or numbering
// differ from what the callbacks expect. Initialize is called in readOptionFile and nowhere else
// here, so that step belongs before optimize.
static_assert(std::is_same<Ipopt::Index, int>::value && std::is_same<Ipopt::Number, double>::value,
              "the callbacks take Ipopt's index as int and its number as double");
// Checks three points of the enumeration. Enumerators without a value of their own count upwards,
// so a code inserted before one of these shifts it and the build fails.
static_assert(Ipopt::SUCCESS == 0 && Ipopt::STOP_AT_ACCEPTABLE_POINT == 4 && Ipopt::INTERNAL_ERROR == 15,
              "finalize_solution passes Ipopt's SolverReturn codes as numbers");

// Holds Ipopt's SmartPtr so that the caller can keep a plain pointer to an otherwise unknown type.
// It stands outside the unnamed namespace because the table's function types name this very class;
// one inside would be a different type.
class KsIpoptApplication {
public:
    // The arguments ask for a console journal and for an application that is not empty, so the
    // options list and journalist used below exist from the start.
    Ipopt::SmartPtr<Ipopt::IpoptApplication> application = new Ipopt::IpoptApplication(true, false);
};

namespace {

using Ipopt::Index;
using Ipopt::Number;

// Adapter between Ipopt's virtual calls and the callbacks. It keeps no state of its own, and each
// answer of the callbacks is returned as it is, so a false reaches Ipopt.
class ForwardingTnlp : public Ipopt::TNLP {
public:
    // The callbacks are borrowed and must live until optimize returns.
    explicit ForwardingTnlp(KsNlpCallbacks& problem) : m_problem(problem) {}

    bool get_nlp_info(Index& n, Index& m, Index& nnz_jac_g, Index& nnz_h_lag, IndexStyleEnum& index_style) override {
        // Zero-based indices: the entry in the first row and first column is (0, 0) in iRow and
        // jCol.
        index_style = C_STYLE;
        return m_problem.get_nlp_info(n, m, nnz_jac_g, nnz_h_lag);
    }
    bool get_bounds_info(Index n, Number* x_l, Number* x_u, Index m, Number* g_l, Number* g_u) override {
        return m_problem.get_bounds_info(n, x_l, x_u, m, g_l, g_u);
    }
    bool get_scaling_parameters(Number& obj_scaling, bool& use_x_scaling, Index n, Number* x_scaling,
                                bool& use_g_scaling, Index m, Number* g_scaling) override {
        return m_problem.get_scaling_parameters(obj_scaling, use_x_scaling, n, x_scaling, use_g_scaling, m,
                                                g_scaling);
    }
    bool get_starting_point(Index n, bool init_x, Number* x, bool init_z, Number* z_L, Number* z_U, Index m,
                            bool init_lambda, Number* lambda) override {
        // The init flags go along with the arrays, because the callback may fill only those parts
        // that Ipopt asks for.
        return m_problem.get_starting_point(n, init_x, x, init_z, z_L, z_U, m, init_lambda, lambda);
    }
    bool eval_f(Index n, const Number* x, bool new_x, Number& obj_value) override {
        return m_problem.eval_f(n, x, new_x, obj_value);
    }
    bool eval_grad_f(Index n, const Number* x, bool new_x, Number* grad_f) override {
        return m_problem.eval_grad_f(n, x, new_x, grad_f);
    }
    bool eval_g(Index n, const Number* x, bool new_x, Index m, Number* g) override {
        return m_problem.eval_g(n, x, new_x, m, g);
    }
    bool eval_jac_g(Index n, const Number* x, bool new_x, Index m, Index nele_jac, Index* iRow, Index* jCol,
                    Number* values) override {
        // values tells the two uses apart: null asks for the sparsity pattern in iRow and jCol,
        // non-null for the numbers in the order of that pattern. The same holds for eval_h.
        return m_problem.eval_jac_g(n, x, new_x, m, nele_jac, iRow, jCol, values);
    }
    bool eval_h(Index n, const Number* x, bool new_x, Number obj_factor, Index m, const Number* lambda,
                bool new_lambda, Index nele_hess, Index* iRow, Index* jCol, Number* values) override {
        return m_problem.eval_h(n, x, new_x, obj_factor, m, lambda, new_lambda, nele_hess, iRow, jCol, values);
    }
    void finalize_solution(Ipopt::SolverReturn status, Index n, const Number* x, const Number* z_L,
                           const Number* z_U, Index m, const Number* g, const Number* lambda, Number obj_value,
                           const Ipopt::IpoptData*, Ipopt::IpoptCalculatedQuantities*) override {
        // The arrays belong to Ipopt and hold only during this call, so the callback must copy
        // what it wants to keep. The last two parameters are Ipopt's own types and are not passed
        // on.
        m_problem.finalize_solution(static_cast<int>(status), n, x, z_L, z_U, m, g, lambda, obj_value);
    }

private:
    KsNlpCallbacks& m_problem;
};

// Keeps what Ipopt reports as errors, so that a refused option file can be named.
class ErrorJournal : public Ipopt::Journal {
public:
    // J_ERROR is the level up to which the journal accepts output, so iteration logs and other
    // detail stay out of text. The name matters too, as a journalist takes each name once.
    ErrorJournal() : Ipopt::Journal("ks_errors", Ipopt::J_ERROR) {}
    std::string text;

protected:
    void PrintImpl(Ipopt::EJournalCategory, Ipopt::EJournalLevel, const char* str) override { text += str; }
    void PrintfImpl(Ipopt::EJournalCategory, Ipopt::EJournalLevel, const char* format, va_list args) override {
        va_list copy;
        // The measuring pass uses up its va_list, so it works on a copy and args stays fresh for
        // the second pass.
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        // A negative length is a formatting error and zero an empty text; neither adds anything.
        if (length <= 0) return;
        // One extra character for the terminator vsnprintf writes, cut off again below: the format
        // "%d" with 42 measures 2, prints into 3 and is resized to 2.
        std::string piece(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(&piece[0], piece.size(), format, args);
        piece.resize(static_cast<size_t>(length));
        text += piece;
    }
    // The text sits in memory, so there is nothing to flush.
    void FlushBufferImpl() override {}
};

KsIpoptApplication* create() { return new KsIpoptApplication(); }

// Counterpart of create: what this module allocated has to be freed here, where the type is
// complete. Deleting the wrapper drops its reference to the application.
void destroy(KsIpoptApplication* application) { delete application; }

void setIntegerOption(KsIpoptApplication& application, const char* name, int value, bool dontPrint) {
    // The third argument allows overwriting, so the latest call for a name decides; dontPrint
    // keeps the option out of Ipopt's printout of user options. The other two setters do the same.
    application.application->Options()->SetIntegerValue(name, value, true, dontPrint);
}

void setNumericOption(KsIpoptApplication& application, const char* name, double value, bool dontPrint) {
    application.application->Options()->SetNumericValue(name, value, true, dontPrint);
}

void setStringOption(KsIpoptApplication& application, const char* name, const char* value, bool dontPrint) {
    application.application->Options()->SetStringValue(name, value, true, dontPrint);
}

// The lines after Ipopt's "Exception message: ", or all it said.
std::string messageOf(const std::string& text) {
    const std::string marker = "Exception message: ";
    const size_t at = text.find(marker);
    // From "Error\nException message: bad value \n" this keeps "bad value \n", and the loop below
    // trims it to "bad value". Without the marker the whole text stays.
    std::string message = at == std::string::npos ? text : text.substr(at + marker.size());
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

bool readOptionFile(KsIpoptApplication& application, const char* file, std::string& message) {
    Ipopt::SmartPtr<Ipopt::Journalist> journalist = application.application->Jnlst();
    ErrorJournal* errors = new ErrorJournal();
    // Holds a reference of its own, so errors can still be read further down even when the
    // journalist turns the journal away.
    const Ipopt::SmartPtr<Ipopt::Journal> journal = errors;
    // A journal of that name left by an earlier read keeps its own text.
    const bool added = journalist->AddJournal(journal);
    // Has to come after AddJournal, since errors reported while the file is read reach only
    // journals already attached.
    const Ipopt::ApplicationReturnStatus status = application.application->Initialize(file);
    if (status == Ipopt::Solve_Succeeded) return true;
    // A journal that was turned away has received nothing, so the message is left empty and the
    // general text below takes its place. On success message is not touched.
    message = added ? messageOf(errors->text) : std::string();
    if (message.empty()) message = "Ipopt refused its option file " + std::string(file);
    return false;
}

int optimize(KsIpoptApplication& application, KsNlpCallbacks& problem) {
    const Ipopt::SmartPtr<Ipopt::TNLP> tnlp = new ForwardingTnlp(problem);
    // This is an ApplicationReturnStatus, to be read with statusName. It is not the SolverReturn
    // given to finalize_solution: stopping at an acceptable point is 1 here and 4 there.
    return static_cast<int>(application.application->OptimizeTNLP(tnlp));
}

// Returns string literals, so the caller neither frees nor copies them. The switch has no default
// label, which lets a compiler warn about an enumerator without a case.
const char* statusName(int status) {
    switch (static_cast<Ipopt::ApplicationReturnStatus>(status)) {
        case Ipopt::Solve_Succeeded: return "Solve_Succeeded";
        case Ipopt::Solved_To_Acceptable_Level: return "Solved_To_Acceptable_Level";
        case Ipopt::Infeasible_Problem_Detected: return "Infeasible_Problem_Detected";
        case Ipopt::Search_Direction_Becomes_Too_Small: return "Search_Direction_Becomes_Too_Small";
        case Ipopt::Diverging_Iterates: return "Diverging_Iterates";
        case Ipopt::User_Requested_Stop: return "User_Requested_Stop";
        case Ipopt::Feasible_Point_Found: return "Feasible_Point_Found";
        case Ipopt::Maximum_Iterations_Exceeded: return "Maximum_Iterations_Exceeded";
        case Ipopt::Restoration_Failed: return "Restoration_Failed";
        case Ipopt::Error_In_Step_Computation: return "Error_In_Step_Computation";
        case Ipopt::Maximum_CpuTime_Exceeded: return "Maximum_CpuTime_Exceeded";
        case Ipopt::Not_Enough_Degrees_Of_Freedom: return "Not_Enough_Degrees_Of_Freedom";
        case Ipopt::Invalid_Problem_Definition: return "Invalid_Problem_Definition";
        case Ipopt::Invalid_Option: return "Invalid_Option";
        case Ipopt::Invalid_Number_Detected: return "Invalid_Number_Detected";
        case Ipopt::Unrecoverable_Exception: return "Unrecoverable_Exception";
        case Ipopt::NonIpopt_Exception_Thrown: return "NonIpopt_Exception_Thrown";
        case Ipopt::Insufficient_Memory: return "Insufficient_Memory";
        case Ipopt::Internal_Error: return "Internal_Error";
    }
    // Numbers without a case end here, so the result is never null.
    return "unknown Ipopt status";
}

// Filled by position: the order must match the members of KsIpoptModule. Entries of the same type,
// such as two function pointers with equal signatures, could be swapped without a compile error.
const KsIpoptModule kModule = {kKsBackEndModuleLayout, create,         destroy,  setIntegerOption, setNumericOption,
                               setStringOption,        readOptionFile, optimize, statusName};

}  // namespace

// The unmangled, exported name is what a lookup by text finds. The caller gets an untyped pointer
// and has to convert it to const KsIpoptModule*.
extern "C" __attribute__((visibility("default"))) const void* ksIpoptModule() { return &kModule; }
