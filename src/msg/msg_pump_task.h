// MsgPumpTask: a unit of work handed to the messaging pump's thread.
#ifndef WUZO_MSG_MSG_PUMP_TASK_H_
#define WUZO_MSG_MSG_PUMP_TASK_H_

class MsgPump;

class MsgPumpTask {
 public:
  virtual ~MsgPumpTask() = default;
  // Runs on the pump thread.
  virtual void Run(MsgPump* pump) = 0;
  // Runs instead of Run, on the posting or stopping thread, when no pump
  // thread will run the task (none was running, or it stopped first).
  virtual void Fail(MsgPump* /*pump*/) {}
};

#endif  // WUZO_MSG_MSG_PUMP_TASK_H_
