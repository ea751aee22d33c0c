#include "KsBackEndModules.h"

#include "ErrorClass.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

// Where modules are looked for, in order: a "modules" folder beside the running
// program (a program moved with its modules), the installed layout, and last the
// build folder, so that an installed or moved program never loads a build's modules.
const std::vector<std::string>& moduleFolders() {
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> found;
        std::error_code unknown;
        // Without links left in the program's path, ".." may be taken away by its text.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unknown);
        if (!unknown && program.has_parent_path()) {
            found.push_back(program.parent_path() / "modules");
            found.push_back((program.parent_path() / KS_BACKEND_MODULE_INSTALLED_DIR).lexically_normal());
        }
        found.push_back(KS_BACKEND_MODULE_DIR);
        return found;
    }();
    return folders;
}

}  // namespace

std::string backEndModulePath(const char* file) {
    const std::vector<std::string>& folders = moduleFolders();
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + file;
        std::error_code unreadable;
        if (std::filesystem::is_regular_file(path, unreadable)) return path;
    }
    // Found nowhere: the loader's message names the place an install puts it.
    return (folders.size() > 1 ? folders[1] : folders[0]) + "/" + file;
}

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
ModuleSlot<KsLpModule> g_dylp("libks_dylp_module.so", "ksDylpModule", "DyLP");
ModuleSlot<KsLpModule> g_vol("libks_vol_module.so", "ksVolModule", "Vol");
ModuleSlot<KsBonminModule> g_bonmin("libks_bonmin_module.so", "ksBonminModule", "Bonmin");
ModuleSlot<KsIpoptModule> g_ipopt("libks_ipopt_module.so", "ksIpoptModule", "Ipopt");

}  // namespace

const KsCbcModule& loadCbcModule() { return g_cbc.load(); }

const KsSymphonyModule& loadSymphonyModule() { return g_symphony.load(); }

const KsLpModule& loadDylpModule() { return g_dylp.load(); }

const KsLpModule& loadVolModule() { return g_vol.load(); }
const KsBonminModule& loadBonminModule() { return g_bonmin.load(); }

const KsSymphonyModule* loadedSymphonyModule() { return g_symphony.loaded(); }

const KsIpoptModule& loadIpoptModule() { return g_ipopt.load(); }
