/* Waits for a top-level window whose name contains the given text and asks it to
   close the way a window manager does (WM_DELETE_WINDOW). Exit status: 0 when the
   request was sent, 1 when no such window appeared within the timeout.

   With --keep-protocols it instead makes the window manager's atoms (WM_PROTOCOLS,
   WM_DELETE_WINDOW) exist and stays connected until it is ended, so that they last:
   on a display without a window manager nobody else makes them, and the framework
   looks them up only if they exist when a window is made, so an app started without
   them never takes a close request. */

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static Window find (Display* display, Window window, const char* text)
{
    /* The raw bytes of WM_NAME, whatever its encoding (UTF-8 names are not STRING). */
    XTextProperty property;
    if (XGetWMName (display, window, &property) && property.value != NULL)
    {
        const int matches = property.format == 8 && strstr ((const char*) property.value, text) != NULL;
        XFree (property.value);
        if (matches)
            return window;
    }

    Window root, parent, *children = NULL;
    unsigned int count = 0;
    Window found = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = find (display, children[i], text);
        if (children != NULL)
            XFree (children);
    }

    return found;
}

int main (int argc, char** argv)
{
    const int keepProtocols = argc == 2 && strcmp (argv[1], "--keep-protocols") == 0;
    if (argc < 3 && ! keepProtocols)
    {
        fprintf (stderr, "usage: close_window TEXT TIMEOUT_SECONDS\n       close_window --keep-protocols\n");
        return 2;
    }

    Display* display = XOpenDisplay (NULL);
    if (display == NULL)
        return 2;

    if (keepProtocols)
    {
        /* An atom lives until the display resets, which it does when its last client leaves. */
        XInternAtom (display, "WM_PROTOCOLS", False);
        XInternAtom (display, "WM_DELETE_WINDOW", False);
        XSync (display, False);
        printf ("keeping the window manager's atoms\n");
        fflush (stdout);
        for (;;)
            pause();
    }

    const int attempts = atoi (argv[2]) * 10;
    Window window = 0;

    for (int i = 0; i < attempts && window == 0; ++i)
    {
        window = find (display, DefaultRootWindow (display), argv[1]);
        if (window == 0)
            usleep (100000);
    }

    if (window == 0)
    {
        fprintf (stderr, "no window named '%s'\n", argv[1]);
        XCloseDisplay (display);
        return 1;
    }

    XEvent event;
    memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
    XCloseDisplay (display);
    printf ("asked '%s' to close\n", argv[1]);
    return 0;
}
