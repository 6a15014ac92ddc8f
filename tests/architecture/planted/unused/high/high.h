// Planted: links the lower folder and includes nothing of it.
int high();
