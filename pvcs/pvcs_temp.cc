// Temporary files of the PVCS converter, guarded (host/guard.h).
#include "pvcs/pvcs_temp.h"

#include "host/file.h"
#include "host/guard.h"
#include "host/path.h"
#include "host/temp.h"
#include "host/temp_run.h"
#include "host/walk.h"

#include <cerrno>
#include <memory>

namespace {

constexpr char kPrefix[] = "p1";

// The temporary directory, opened once for the run, and the run's mark on
// its files there (which also clears away those of killed runs).
struct temp_place {
    std::string name;
    host_dir dir;
    std::unique_ptr<host_temp_run> run;
};

temp_place *place()
{
    static temp_place *opened = nullptr;
    if (!opened) {
        static temp_place p;
        p.name = host_temp_dir();
        bool refused = false;
        p.dir = host_walk_dir(p.name.c_str(), &refused);
        if (p.dir.valid()) {
            p.run = std::make_unique<host_temp_run>(p.dir, kPrefix);
            // An interrupt takes the run's mark away with its files.
            if (!p.run->lock_name().empty())
                host_guard_add(p.dir.fd(), p.run->lock_name());
        }
        opened = &p;
    }
    return opened->dir.valid() ? opened : nullptr;
}

} // namespace

int pvcs_temp_create(std::string &name)
{
    name.clear();
    temp_place *p = place();
    if (!p)
        return -1;
    std::string base;
    int fd = host_guard_create_temp(p->dir.fd(), kPrefix, &base);
    if (fd < 0)
        return -1;
    host_close(fd);
    name = p->name + (p->name.back() == '/' ? "" : "/") + base;
    return 0;
}

void pvcs_temp_remove(std::string &name)
{
    if (name.empty())
        return;
    if (temp_place *p = place()) {
        std::string base = host_base_name(name);
        host_unlink_at(p->dir.fd(), base.c_str());
        host_guard_forget(p->dir.fd(), base);
    }
    name.clear();
}
