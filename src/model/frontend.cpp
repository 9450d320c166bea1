// Front-end hooks and the defaults of a program without a window.
#include "model/frontend.h"

#include <cstdarg>
#include <cstdio>

namespace partikum {

namespace {
void h_alert(const char* s) { std::fprintf(stderr, "%s\n", s); }
double h_width(const char* s, int size) {
    // count UTF-8 code points, not bytes
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; p++)
        if ((*p & 0xC0) != 0x80) n++;
    return 0.55 * size * n;
}
void h_fatal(const char* s) { std::fprintf(stderr, "%s\n", s); }

struct core_stop_s {
    bool stopped = false;
    int status = 0;
    char text[256] = "";
} stop_request;
}  // namespace

frontend_s frontend = {h_alert, h_alert, h_width, h_fatal};

void install_headless_frontend() {
    frontend = frontend_s{h_alert, h_alert, h_width, h_fatal};
}

namespace {
// Formats into a bounded buffer and hands the text to a hook.
void vhand(void (*hook)(const char*), const char* fmt, va_list ap) {
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    hook(buf);
}
}  // namespace

void fe_alert(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vhand(frontend.alert, fmt, ap);
    va_end(ap);
}

void fe_message(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vhand(frontend.message, fmt, ap);
    va_end(ap);
}

double fe_width(const char* text, int size) { return frontend.text_width(text, size); }

void fe_fatal(const char* text) {
    core_stop(FATAL_EXIT_STATUS, text);
    frontend.fatal(text);
}

void core_stop(int status, const char* text) {
    if (stop_request.stopped) return;
    stop_request.stopped = true;
    stop_request.status = status;
    std::snprintf(stop_request.text, sizeof stop_request.text, "%s", text ? text : "");
}

bool core_stopped() { return stop_request.stopped; }
int core_stop_status() { return stop_request.status; }
const char* core_stop_text() { return stop_request.text; }
void clear_core_stop() { stop_request = core_stop_s{}; }

}  // namespace partikum
