/* A weston module for the Wayland test: one seat with a mouse and a keyboard, which the test
 * drives through a named pipe as a person would drive real ones. The headless backend has no
 * input devices of its own, so without it a client on that compositor never gets a pointer,
 * a key or the keyboard focus.
 *
 * The pipe's path is in QUORVANE_WESTON_INPUT. One command a line, in compositor pixels and
 * Linux input event codes:
 *
 *   motion X Y            the pointer moves to X, Y of the output
 *   button CODE 1|0       a mouse button (272 left, 273 right) goes down or up
 *   key CODE 1|0          a key goes down or up
 *
 * The events go through the compositor's own input path, as a backend's devices' do: the
 * shell sees them first (a click activates the window under the pointer), then the client
 * that has the pointer or the keyboard focus.
 */

#include <libweston/libweston.h>
#include <wayland-server-core.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* libweston 10's entry points for seats and input devices: exported for its backends, not
 * declared in its installed headers. */
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* compositor,
                      const char* seat_name);
void weston_seat_release(struct weston_seat* seat);
int weston_seat_init_pointer(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void notify_motion_absolute(struct weston_seat* seat, const struct timespec* time, double x,
                            double y);
void notify_button(struct weston_seat* seat, const struct timespec* time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
void notify_pointer_frame(struct weston_seat* seat);

struct test_input {
    struct weston_compositor* compositor;
    struct weston_seat seat;
    struct wl_event_source* source;
    struct wl_listener destroy_listener;
    int fd;
    char line[256];
    size_t used;
};

static void run_command(struct test_input* input, const char* line) {
    struct timespec now;
    int a, b;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (sscanf(line, "motion %d %d", &a, &b) == 2) {
        notify_motion_absolute(&input->seat, &now, a, b);
        notify_pointer_frame(&input->seat);
    } else if (sscanf(line, "button %d %d", &a, &b) == 2) {
        notify_button(&input->seat, &now, a,
                      b ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        notify_pointer_frame(&input->seat);
    } else if (sscanf(line, "key %d %d", &a, &b) == 2) {
        notify_key(&input->seat, &now, (uint32_t)a,
                   b ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
                   STATE_UPDATE_AUTOMATIC);
    } else {
        weston_log("weston_input: unknown command '%s'\n", line);
    }
}

static int on_readable(int fd, uint32_t mask, void* data) {
    struct test_input* input = data;
    (void)mask;
    for (;;) {
        ssize_t n = read(fd, input->line + input->used, sizeof input->line - 1 - input->used);
        if (n <= 0)
            return 0; /* nothing more now; the pipe is held open for writing below */
        input->used += (size_t)n;
        input->line[input->used] = '\0';
        char *start = input->line, *end;
        while ((end = strchr(start, '\n')) != NULL) {
            *end = '\0';
            run_command(input, start);
            start = end + 1;
        }
        input->used = strlen(start);
        memmove(input->line, start, input->used + 1);
        if (input->used == sizeof input->line - 1)
            input->used = 0; /* a line too long for any command */
    }
}

static void on_compositor_destroy(struct wl_listener* listener, void* data) {
    struct test_input* input = wl_container_of(listener, input, destroy_listener);
    (void)data;
    wl_list_remove(&input->destroy_listener.link);
    wl_event_source_remove(input->source);
    close(input->fd);
    weston_seat_release(&input->seat);
    free(input);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    const char* path = getenv("QUORVANE_WESTON_INPUT");
    if (!path) {
        weston_log("weston_input: QUORVANE_WESTON_INPUT names no pipe\n");
        return -1;
    }
    struct test_input* input = calloc(1, sizeof *input);
    if (!input)
        return -1;
    /* Open for reading and writing, so that the pipe never reads as ended between two of
     * the test's writers. */
    input->fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (input->fd < 0) {
        weston_log("weston_input: cannot open %s: %s\n", path, strerror(errno));
        free(input);
        return -1;
    }
    input->compositor = compositor;
    weston_seat_init(&input->seat, compositor, "default");
    weston_seat_init_pointer(&input->seat);
    if (weston_seat_init_keyboard(&input->seat, NULL) < 0) {
        weston_seat_release(&input->seat);
        close(input->fd);
        free(input);
        return -1;
    }
    input->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display),
                                         input->fd, WL_EVENT_READABLE, on_readable, input);
    input->destroy_listener.notify = on_compositor_destroy;
    wl_signal_add(&compositor->destroy_signal, &input->destroy_listener);
    return 0;
}
