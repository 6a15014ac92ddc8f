// The lower folder: includes nothing of the system.
int low();
