/* Makes the add-on, a shared object, runnable as a program too: the kernel starts the dynamic
 * loader named in this section. */
const char orvent_interpreter[] __attribute__((section(".interp"), used)) = ORVENT_INTERPRETER;
