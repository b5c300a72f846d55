// The window program's command line: a desktop program is started with the files to open, so the
// arguments naming existing files are opened (several fill the queue); every other argument is
// ignored.
#pragma once

#include <QString>
#include <QStringList>

namespace kotrel {

struct StartArguments {
  QStringList files;    // the files to open, in order, each once
  QStringList ignored;  // the arguments not used, in order
};

// `arguments` excludes the program name.
StartArguments read_start_arguments(const QStringList& arguments);
// The same for the arguments the process was started with, read through the platform layer
// (on Windows from the wide command line: `argv` holds them in the ANSI code page, which
// mangles a file named outside it).
StartArguments read_start_arguments(int argc, char** argv);

// The line telling that `argument` was ignored, in the interface language `language`.
QString ignored_argument_message(const QString& language, const QString& argument);

}  // namespace kotrel
