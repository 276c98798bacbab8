#pragma once
// The output-settings row of the batch panel: "Output Settings" and one group per kind of
// output setting, each a picture, a link and a yes/no mark. Any part of a group opens the
// options dialog on that group's page; the marks are read again afterwards.

#include <QWidget>
#include <vector>

class QLabel;

namespace veltrane::ui {

// What the marks show, read from the settings and the stored output groups.
struct OutputMarks {
  bool page_setting = false;  // hifPagerange
  bool bookmark = false;      // hBookmarkEanbled
  bool security = false;      // the security group is switched on
  bool watermark = false;     // "Applying Watermark" (ifWatermark)
  bool properties = false;    // a title, subject, author or keywords text
  bool page_number = false;   // page numbering is switched on
};
OutputMarks ReadOutputMarks();

class TOutputMarksRow : public QWidget {
  Q_OBJECT
 public:
  explicit TOutputMarksRow(QWidget* parent);
  void Refresh();
  // The mark of a group by its link's object name ("lblBookmark"); for tests.
  bool MarkShown(const QString& link_name) const;

 signals:
  // A group was clicked: the options dialog should open on this page.
  void OpenOptions(int tab);

 private:
  struct Group {
    QLabel* picture;
    QLabel* link;
    QLabel* mark;  // nullptr for the viewer group
    bool yes = false;
  };
  void AddGroup(const char* name, const char* caption, int tab, const char* theme_icon, bool with_mark);
  std::vector<Group> groups_;
};

}  // namespace veltrane::ui
