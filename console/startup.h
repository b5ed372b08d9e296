// Program start-up: the banner, the register of the run with its seven sample
// records, and the main menu. Nothing runs before it or after it.
#ifndef STUDENT_REGISTER_CONSOLE_STARTUP_H_
#define STUDENT_REGISTER_CONSOLE_STARTUP_H_

class StudentTree;

// Two lines of 54 asterisks and an empty line.
void showBanner();

// The seven records every run starts with. Inserted in this order into an
// empty register they make a complete tree of depth three.
void insertSampleRecords(StudentTree& tree);

// The whole run, on the console's own streams: banner, sample records, menu.
// Returns the exit status: 0, or 1 when reading the input or writing the
// output failed, or the register ran out of memory.
int runRegister();

#endif  // STUDENT_REGISTER_CONSOLE_STARTUP_H_
