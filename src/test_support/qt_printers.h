/*
 * Overloads of PrintTo for googletest failure messages: a QString is printed in quotes, a
 * QStringList with one quoted entry per line inside braces, and a QSize as "width x height".
 */
#pragma once

// Readable values of Qt types in test failure messages.

#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "{\n";
    for (const QString& text : list) {
        *os << "  \"" << text.toStdString() << "\"\n";
    }
    *os << '}';
}

inline void PrintTo(const QSize& size, std::ostream* os) {
    *os << size.width() << " x " << size.height();
}
