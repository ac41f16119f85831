/*
 * Reads logging rules into spdlog sinks and sends each printf-style message to the sinks whose
 * rule fits its category. zlog_init has to succeed first; callers then fetch a category and pass
 * it to zlog. The rules stay fixed from then on, and one mutex guards them and the category list,
 * while zlog uses the category's logger without taking that mutex. zlog_flush goes through the
 * same sinks, and is handed to the flusher and run at exit.
 */
#include "foundation/zlog.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "foundation/logfilesink.h"
#include "foundation/logflusher.h"
#include "foundation/logrule.h"

// Callers keep plain pointers to this, so each one is allocated separately and stays in place when
// the list of categories grows.
struct zlog_category_t {
    std::string name;
    std::shared_ptr<spdlog::logger> logger;
};

namespace {

constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S.%e %l [%g:%# %!] %v";

// The category is a name or "*" for all. Categories that match the same rule share its one sink.
struct Rule {
    std::string category;
    spdlog::sink_ptr sink;
};

// Never destroyed: threads may log, and the flusher flush, while the process ends.
struct LogState {
    std::mutex mutex;
    bool initialised = false;
    // The process that ran zlog_init; flushAtExit reads it without the mutex, which works because
    // it is set before the handler is registered.
    pid_t pid = 0;
    std::vector<Rule> rules;
    std::vector<std::unique_ptr<zlog_category_t>> categories;
    LogFlusher* flusher = nullptr;
};

LogState& state() {
    static LogState* instance = new LogState();
    return *instance;
}

// Values between the named levels go up to the next one: 50 is logged as a warning, and anything
// above 80 as an error.
spdlog::level::level_enum toSpdlog(int level) {
    if (level <= ZLOG_LEVEL_DEBUG)
        return spdlog::level::debug;
    if (level <= ZLOG_LEVEL_INFO)
        return spdlog::level::info;
    if (level <= ZLOG_LEVEL_WARN)
        return spdlog::level::warn;
    return spdlog::level::err;
}

std::string trim(const std::string& text) {
    // The carriage return is trimmed too, so a file with CRLF line ends parses the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

spdlog::sink_ptr makeSink(const LogRule& rule, LogFlusher& flusher) {
    switch (rule.output) {
        case LogRule::Output::Stdout:
            return std::make_shared<spdlog::sinks::stdout_sink_mt>();
        case LogRule::Output::Stderr:
            return std::make_shared<spdlog::sinks::stderr_sink_mt>();
        case LogRule::Output::File:
            break;
    }
    // The sink keeps a reference to the flusher, which therefore has to outlive it. A file that
    // cannot be opened gives null, which zlog_init reports as a bad rule.
    auto file = std::make_shared<LogFileSink>(rule, [&flusher] { flusher.wake(); });
    if (!file->isOpen())
        return nullptr;
    return file;
}

// A process that ends by exit() writes out what its files gathered; a child forked from it
// that exits does not write its copy of the parent's lines.
void flushAtExit() {
    if (getpid() == state().pid)
        zlog_flush();
}

}  // namespace

int zlog_init(const char* confpath) {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    // A second call after a success fails and leaves the first configuration in force.
    if (log.initialised)
        return -1;
    std::unique_ptr<FILE, int (*)(FILE*)> conf(fopen(confpath, "re"), fclose);
    if (!conf) {
        fprintf(stderr, "zlog: cannot read %s: %s\n", confpath, strerror(errno));
        return -1;
    }
    // Declared before the rules so that on an early return the sinks are destroyed first, while
    // the flusher they refer to still exists.
    auto flusher = std::make_unique<LogFlusher>(zlog_flush);
    std::vector<Rule> rules;
    bool inRules = false;
    char buffer[1024];
    // A line has to fit in 1023 characters with its newline: fgets delivers a longer one in parts,
    // each parsed and counted as a line.
    for (int number = 1; fgets(buffer, sizeof buffer, conf.get()); ++number) {
        std::string line = trim(std::string(buffer, strcspn(buffer, "\n")));
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Only the exact header "[rules]" switches parsing on; lines under other headers are
            // skipped.
            inRules = line == "[rules]";
            continue;
        }
        if (!inRules)
            continue;
        const auto rule = parseLogRule(line);
        spdlog::sink_ptr sink = rule ? makeSink(*rule, *flusher) : nullptr;
        if (!sink) {
            fprintf(stderr, "zlog: %s:%d: bad rule: %s\n", confpath, number, line.c_str());
            return -1;
        }
        sink->set_level(rule->level);
        sink->set_pattern(kPattern);
        rules.push_back({rule->category, std::move(sink)});
    }
    // The shared state is filled only after the whole file has parsed, so a failed call leaves it
    // untouched and zlog_init can be called again.
    log.rules = std::move(rules);
    log.pid = getpid();
    log.initialised = true;
    // Never freed: its thread runs as long as the process.
    log.flusher = flusher.release();
    // The mutex is still held here, so a flush from the new thread waits until the setup is done.
    // A thread that does not start is no failure: the result stays 0.
    if (!log.flusher->start())
        fprintf(stderr, "zlog: no flusher thread: lines wait for the next warning\n");
    atexit(flushAtExit);
    return 0;
}

void zlog_flush() {
    LogState& log = state();
    // The mutex is not recursive, so this must not be called by code that already holds it.
    std::lock_guard<std::mutex> lock(log.mutex);
    for (const auto& rule : log.rules)
        rule.sink->flush();
}

zlog_category_t* zlog_get_category(const char* cname) {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (!log.initialised)
        return nullptr;
    // A name asked for before gives the same pointer again, valid until the process ends.
    for (const auto& category : log.categories) {
        if (category->name == cname)
            return category.get();
    }
    std::vector<spdlog::sink_ptr> sinks;
    // A line below every sink's level is dropped before it is formatted.
    spdlog::level::level_enum least = spdlog::level::off;
    for (const auto& rule : log.rules) {
        if (rule.category == cname || rule.category == "*") {
            // Every matching rule counts: with a debug rule for the name and a warning rule for
            // "*", least becomes debug, and the second sink still drops lines below warning
            // itself.
            sinks.push_back(rule.sink);
            least = std::min(least, rule.sink->level());
        }
    }
    if (sinks.empty())
        return nullptr;

    auto category = std::make_unique<zlog_category_t>();
    category->name = cname;
    category->logger = std::make_shared<spdlog::logger>(cname, sinks.begin(), sinks.end());
    // A new spdlog logger starts at info, which would drop debug lines that a sink wants.
    category->logger->set_level(least);
    log.categories.push_back(std::move(category));
    return log.categories.back().get();
}

void zlog(zlog_category_t* category, const char* file, size_t filelen, const char* func,
          size_t funclen, long line, int level, const char* format, ...) {
    (void)filelen;
    (void)funclen;
    // A null category logs nothing, so the result of zlog_get_category can be passed on unchecked.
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
    // The length returned leaves out the closing NUL: 511 characters fit, while 512 need the
    // second pass, with 513 bytes that are then cut back to 512.
    if (static_cast<size_t>(needed) >= sizeof small) {
        large.resize(static_cast<size_t>(needed) + 1);
        // The first vsnprintf used up the argument list, so it has to be started again.
        va_start(args, format);
        vsnprintf(large.data(), large.size(), format, args);
        va_end(args);
        large.resize(static_cast<size_t>(needed));
        message = large.c_str();
    }
    // The finished text goes in as an argument, so braces in it are not read as format fields.
    category->logger->log(spdlog::source_loc{file, static_cast<int>(line), func}, spdLevel, "{}",
                          message);
}
