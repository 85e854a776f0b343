/* wmready [SECONDS]: waits until the window manager on the display frames new windows, and
   says so by its exit code (0 framed, 1 not within SECONDS, 10 unless told).

   A window manager announces itself (a property on the root window) before it handles any
   window, so that property alone does not say a window mapped now will be framed. This maps a
   small probe window and waits until the window manager has put it into a frame and mapped
   it, then destroys it.

   While it waits it changes a property of the root window every 50 ms. Openbox reads the
   events that arrive during its own start-up into a queue of its own and then sleeps until
   the next event reaches its connection: a window mapped in that moment stays unmapped, with
   no frame, until something else happens on the display. The property change is that
   something else; once the probe is framed, the window manager is handling events as they
   come. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Whether the probe sits in a frame, i.e. its parent is no longer the root window. */
static long NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static int InFrame(Display *d, Window w, Window root) {
  Window r = 0, parent = 0, *children = NULL;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &r, &parent, &children, &n)) return 0;
  if (children) XFree(children);
  return parent != root;
}

int main(int argc, char *argv[]) {
  double seconds = argc > 1 ? atof(argv[1]) : 10;
  if (argc > 2 || seconds <= 0) {
    fprintf(stderr, "usage: wmready [SECONDS]\n");
    return 2;
  }
  Display *d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "wmready: cannot open the display\n");
    return 1;
  }
  Window root = DefaultRootWindow(d);
  XSetWindowAttributes attrs = {0};
  attrs.event_mask = StructureNotifyMask;
  Window probe = XCreateWindow(d, root, 0, 0, 16, 16, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWEventMask, &attrs);
  XStoreName(d, probe, "wmready probe");
  Atom wake = XInternAtom(d, "_TARSEL_TEST_WAKE", False);
  XMapWindow(d, probe);
  XFlush(d);

  /* Framed by the window manager: with one running, the map request goes to it, and it
     reparents the probe into a frame before it maps it. A probe mapped while the root still
     had no window manager is mapped by the server, unframed; it is taken down and asked for
     again, so that what counts is a map request the window manager handled. */
  int framed = 0, remap = 0;
  long start = NowMs(), limit = (long)(seconds * 1000);
  while (NowMs() - start < limit) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != MapNotify || e.xmap.window != probe) continue;
      if (InFrame(d, probe, root))
        framed = 1;
      else {
        XUnmapWindow(d, probe);
        remap = 1;
      }
    }
    if (framed) break;
    if (remap) {
      XMapWindow(d, probe);
      remap = 0;
    }
    long stamp = NowMs() - start;
    XChangeProperty(d, root, wake, XA_CARDINAL, 32, PropModeReplace, (unsigned char *)&stamp, 1);
    XFlush(d);
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 50);
  }
  XDeleteProperty(d, root, wake);
  XDestroyWindow(d, probe);
  XSync(d, False);
  XCloseDisplay(d);
  if (!framed) fprintf(stderr, "wmready: no window manager framed a window within %g s\n", seconds);
  return framed ? 0 : 1;
}
