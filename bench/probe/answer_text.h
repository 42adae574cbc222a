// The long answer of the probe benchmark, shared by its server and its
// check of what the receive pane shows.
#ifndef ANSWER_TEXT_H
#define ANSWER_TEXT_H

#include <QByteArray>

// size bytes cycling through letters and digits; with in_lines, every 100th
// byte is a line feed.
inline QByteArray answer_text(int size, bool in_lines)
{
    static const char cycle[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray text(size, '\0');
    for (int i = 0; i < size; ++i)
        text[i] = in_lines && i % 100 == 99 ? '\n' : cycle[i % (sizeof cycle - 1)];
    return text;
}

#endif
