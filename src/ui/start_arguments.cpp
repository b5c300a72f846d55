/*
 * Splits the start arguments into files to open and arguments to report, and words the report
 * line. The argc/argv form just gathers the list and passes it on, so both forms sort alike.
 */
#include "ui/start_arguments.hpp"

#include <QFileInfo>

#include "platform/process.hpp"
#include "ui/interface_texts.hpp"

namespace kotrel {

StartArguments read_start_arguments(const QStringList& arguments) {
  StartArguments start;
  for (const QString& argument : arguments) {
    if (!QFileInfo(argument).isFile()) {
      start.ignored << argument;
    } else if (!start.files.contains(argument)) {
      // A repeated file lands in neither list. The comparison is by text, so a.srt and ./a.srt
      // count as two files.
      start.files << argument;
    }
  }
  return start;
}

StartArguments read_start_arguments(int argc, char** argv) {
  QStringList arguments;
  for (const std::string& argument : platform::command_line_arguments(argc, argv))
    arguments << QString::fromStdString(argument);
  return read_start_arguments(arguments);
}

QString ignored_argument_message(const QString& language, const QString& argument) {
  const std::string lang = language.toStdString();
  return QString::fromStdString(ui_text(effective_language(lang), "arg_ignored")).arg(argument);
}

}  // namespace kotrel
