// Task: a unit of work with one Run operation, and Location, where a task was
// posted from. Whoever holds a task owns it; a message loop owns a task once
// it is posted, and deletes it after running it.
#ifndef WUZO_BASE_TASK_H_
#define WUZO_BASE_TASK_H_

namespace base {

class Task {
 public:
  Task() = default;
  virtual ~Task() = default;

  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  virtual void Run() = 0;
};

// The posting location passed with each task (the loop does not keep it).
class Location {
 public:
  Location(const char* function_name, const char* file_name, int line_number)
      : function_name_(function_name), file_name_(file_name), line_number_(line_number) {}

  const char* function_name() const { return function_name_; }
  const char* file_name() const { return file_name_; }
  int line_number() const { return line_number_; }

 private:
  const char* function_name_;
  const char* file_name_;
  int line_number_;
};

}  // namespace base

#define FROM_HERE base::Location(__FUNCTION__, __FILE__, __LINE__)

#endif  // WUZO_BASE_TASK_H_
