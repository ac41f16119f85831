#include "foundation/zlog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

struct zlog_category_t {
    std::string name;
    std::shared_ptr<spdlog::logger> logger;
};

namespace {

constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S.%e %l [%g:%# %!] %v";

struct Rule {
    std::string category;
    spdlog::level::level_enum level;
    spdlog::sink_ptr sink;
};

std::mutex gInitMutex;
bool gInitialised = false;
std::vector<Rule> gRules;
std::vector<std::unique_ptr<zlog_category_t>> gCategories;

spdlog::level::level_enum toSpdlog(int level) {
    if (level <= ZLOG_LEVEL_DEBUG)
        return spdlog::level::debug;
    if (level <= ZLOG_LEVEL_INFO)
        return spdlog::level::info;
    if (level <= ZLOG_LEVEL_WARN)
        return spdlog::level::warn;
    return spdlog::level::err;
}

bool parseLevel(const std::string& word, spdlog::level::level_enum& level) {
    static const struct {
        const char* name;
        spdlog::level::level_enum level;
    } kLevels[] = {
        {"*", spdlog::level::trace},   {"DEBUG", spdlog::level::debug},
        {"INFO", spdlog::level::info}, {"WARN", spdlog::level::warn},
        {"ERROR", spdlog::level::err}, {"FATAL", spdlog::level::critical},
    };
    for (const auto& entry : kLevels) {
        if (word == entry.name) {
            level = entry.level;
            return true;
        }
    }
    return false;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

spdlog::sink_ptr makeSink(const std::string& output) {
    if (output == ">stdout")
        return std::make_shared<spdlog::sinks::stdout_sink_mt>();
    if (output == ">stderr")
        return std::make_shared<spdlog::sinks::stderr_sink_mt>();
    if (output.size() >= 2 && output.front() == '"') {
        const auto close = output.find('"', 1);
        if (close == std::string::npos)
            return nullptr;
        try {
            return std::make_shared<spdlog::sinks::basic_file_sink_mt>(output.substr(1, close - 1));
        } catch (const spdlog::spdlog_ex& e) {
            fprintf(stderr, "zlog: %s\n", e.what());
            return nullptr;
        }
    }
    return nullptr;
}

// One rule line: `category.LEVEL output[; format]`; the format name is not used.
bool parseRule(const std::string& line, std::vector<Rule>& rules) {
    const auto space = line.find_first_of(" \t");
    if (space == std::string::npos)
        return false;
    const std::string selector = line.substr(0, space);
    const auto dot = selector.find('.');
    if (dot == std::string::npos)
        return false;

    Rule rule;
    rule.category = selector.substr(0, dot);
    if (!parseLevel(selector.substr(dot + 1), rule.level))
        return false;
    std::string output = trim(line.substr(space));
    output = trim(output.substr(0, output.find(';')));
    rule.sink = makeSink(output);
    if (!rule.sink)
        return false;
    rule.sink->set_level(rule.level);
    rule.sink->set_pattern(kPattern);
    rules.push_back(std::move(rule));
    return true;
}

}  // namespace

int zlog_init(const char* confpath) {
    std::lock_guard<std::mutex> lock(gInitMutex);
    if (gInitialised)
        return -1;
    std::unique_ptr<FILE, int (*)(FILE*)> conf(fopen(confpath, "re"), fclose);
    if (!conf) {
        fprintf(stderr, "zlog: cannot read %s: %s\n", confpath, strerror(errno));
        return -1;
    }
    std::vector<Rule> rules;
    bool inRules = false;
    char buffer[1024];
    for (int number = 1; fgets(buffer, sizeof buffer, conf.get()); ++number) {
        std::string line = trim(std::string(buffer, strcspn(buffer, "\n")));
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inRules = line == "[rules]";
            continue;
        }
        if (inRules && !parseRule(line, rules)) {
            fprintf(stderr, "zlog: %s:%d: bad rule: %s\n", confpath, number, line.c_str());
            return -1;
        }
    }
    gRules = std::move(rules);
    gInitialised = true;
    return 0;
}

zlog_category_t* zlog_get_category(const char* cname) {
    std::lock_guard<std::mutex> lock(gInitMutex);
    if (!gInitialised)
        return nullptr;
    for (const auto& category : gCategories) {
        if (category->name == cname)
            return category.get();
    }
    std::vector<spdlog::sink_ptr> sinks;
    for (const auto& rule : gRules) {
        if (rule.category == cname || rule.category == "*")
            sinks.push_back(rule.sink);
    }
    if (sinks.empty())
        return nullptr;

    auto category = std::make_unique<zlog_category_t>();
    category->name = cname;
    category->logger = std::make_shared<spdlog::logger>(cname, sinks.begin(), sinks.end());
    category->logger->set_level(spdlog::level::trace);
    // Every line reaches its file at once: the process may end by reboot or _exit.
    category->logger->flush_on(spdlog::level::trace);
    gCategories.push_back(std::move(category));
    return gCategories.back().get();
}

void zlog(zlog_category_t* category, const char* file, size_t filelen, const char* func,
          size_t funclen, long line, int level, const char* format, ...) {
    (void)filelen;
    (void)funclen;
    if (!category)
        return;
    const auto spdLevel = toSpdlog(level);
    if (!category->logger->should_log(spdLevel))
        return;

    char small[512];
    va_list args;
    va_start(args, format);
    const int needed = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0)
        return;
    std::string large;
    const char* message = small;
    if (static_cast<size_t>(needed) >= sizeof small) {
        large.resize(static_cast<size_t>(needed) + 1);
        va_start(args, format);
        vsnprintf(large.data(), large.size(), format, args);
        va_end(args);
        large.resize(static_cast<size_t>(needed));
        message = large.c_str();
    }
    category->logger->log(spdlog::source_loc{file, static_cast<int>(line), func}, spdLevel, "{}",
                          message);
}
