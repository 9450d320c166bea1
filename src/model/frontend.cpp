// Front-end hooks and the defaults of a program without a window.
#include "model/frontend.h"

#include <cstdarg>
#include <cstdio>

namespace partikum {

int headless_choice_answer = 0;

namespace {
void h_alert(const char* s) { std::fprintf(stderr, "%s\n", s); }
int h_choice(const char* s, const char*, const char*, const char*) {
    std::fprintf(stderr, "%s\n", s);
    return headless_choice_answer;
}
double h_width(const char* s, int size) {
    // count UTF-8 code points, not bytes
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; p++)
        if ((*p & 0xC0) != 0x80) n++;
    return 0.55 * size * n;
}
const char* h_choose(const char*, const char*, const char*, int) { return nullptr; }
void h_fatal(const char* s) { std::fprintf(stderr, "%s\n", s); }

struct core_stop_s {
    bool stopped = false;
    int status = 0;
    char text[256] = "";
} stop_request;
}  // namespace

frontend_s frontend = {h_alert, h_alert, h_choice, h_width, h_choose, h_fatal};

void install_headless_frontend() {
    frontend = frontend_s{h_alert, h_alert, h_choice, h_width, h_choose, h_fatal};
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

int fe_choice(const char* text, const char* b0, const char* b1, const char* b2) {
    return frontend.choice(text, b0, b1, b2);
}

double fe_width(const char* text, int size) { return frontend.text_width(text, size); }

const char* fe_choose_file(const char* title, const char* pattern, const char* preset, int save) {
    return frontend.choose_file(title, pattern, preset, save);
}

void fe_fatal(const char* text) {
    core_stop(1, text);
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
