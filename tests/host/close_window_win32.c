/* The Windows counterpart of close_window.c: waits for a top-level window with
   the given title and asks it to close as Alt+F4 or the taskbar would (WM_CLOSE).
   The app draws its own title bar, so there is no system menu through which a
   window manager's close request could arrive. Exit status: 0 when the request
   was sent, 1 when no such window appeared within the timeout. */

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf (stderr, "usage: close_window TITLE SECONDS\n");
        return 2;
    }

    wchar_t title[256];
    if (MultiByteToWideChar (CP_UTF8, 0, argv[1], -1, title, 256) == 0)
        return 2;

    const int tenths = atoi (argv[2]) * 10;

    for (int i = 0; i < tenths; ++i)
    {
        HWND window = FindWindowW (NULL, title);

        if (window != NULL && IsWindowVisible (window))
        {
            PostMessageW (window, WM_CLOSE, 0, 0);
            printf ("asked '%s' to close\n", argv[1]);
            return 0;
        }

        Sleep (100);
    }

    printf ("no window named '%s'\n", argv[1]);
    return 1;
}
