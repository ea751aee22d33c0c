#include "KsBackEndModules.h"

#include "ErrorClass.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

std::string backEndModulePath(const char* file) { return std::string(KS_BACKEND_MODULE_DIR) + "/" + file; }

const void* loadBackEndModule(const std::string& path, const char* entry, const char* solverName) {
    const std::string missing = std::string("the ") + solverName + " solver requested is not present: ";
    // Kept loaded to the end of the process: the solvers it makes live as long.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        throw ErrorClass(missing + (reason != nullptr ? reason : path + " cannot be loaded"));
    }
    void* function = dlsym(handle, entry);
    if (function == nullptr) {
        dlclose(handle);
        throw ErrorClass(missing + path + " has no " + entry);
    }
    using Entry = const void* (*)();
    const void* table = reinterpret_cast<Entry>(function)();
    if (table == nullptr || *static_cast<const unsigned*>(table) != kKsBackEndModuleLayout) {
        dlclose(handle);
        throw ErrorClass(missing + path + " was built for another version of this program");
    }
    return table;
}

namespace {

template <typename Table>
class ModuleSlot {
public:
    ModuleSlot(const char* file, const char* entry, const char* solverName)
        : m_file(file), m_entry(entry), m_solverName(solverName) {}

    const Table& load() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_table.load() == nullptr) {
            m_table.store(static_cast<const Table*>(loadBackEndModule(backEndModulePath(m_file), m_entry, m_solverName)));
        }
        return *m_table.load();
    }

    const Table* loaded() const { return m_table.load(); }

private:
    const char* m_file;
    const char* m_entry;
    const char* m_solverName;
    std::mutex m_mutex;
    std::atomic<const Table*> m_table{nullptr};
};

ModuleSlot<KsCbcModule> g_cbc("libks_cbc_module.so", "ksCbcModule", "Cbc");
ModuleSlot<KsSymphonyModule> g_symphony("libks_symphony_module.so", "ksSymphonyModule", "SYMPHONY");
ModuleSlot<KsIpoptModule> g_ipopt("libks_ipopt_module.so", "ksIpoptModule", "Ipopt");

}  // namespace

const KsCbcModule& loadCbcModule() { return g_cbc.load(); }

const KsSymphonyModule& loadSymphonyModule() { return g_symphony.load(); }

const KsSymphonyModule* loadedSymphonyModule() { return g_symphony.loaded(); }

const KsIpoptModule& loadIpoptModule() { return g_ipopt.load(); }
