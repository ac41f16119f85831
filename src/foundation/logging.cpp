#include "foundation/logging.h"

#include <cstdlib>
#include <stdexcept>

#include "foundation/constants.h"

zlog_category_t** GetLogCategory() {
    static zlog_category_t* category = nullptr;
    return &category;
}

int InitLog(zlog_category_t*& category, const std::string& confPath) {
    std::system(kRemountRw);
    if (zlog_init(confPath.c_str()) != 0) {
        std::system(kRemountRo);
        throw std::runtime_error("Failed to initialize zlog");
    }
    if (category) {
        std::system(kRemountRo);
        return 1;
    }
    category = zlog_get_category("default");
    std::system(kRemountRo);
    if (!category)
        throw std::runtime_error("Failed to get zlog category");
    return 1;
}
