#pragma once
// The pictures of the job list (by the icon indices of app/job.h), the marks and the program.

#include <QIcon>

namespace veltrane::ui {

// The picture of a job-list icon index; the desktop theme's where it has one.
QIcon JobIcon(int index);
// The program's own icon (window, notification area).
QIcon ProgramIcon();
// The yes/no marks of the output-settings row.
QIcon MarkIcon(bool yes);

}  // namespace veltrane::ui
