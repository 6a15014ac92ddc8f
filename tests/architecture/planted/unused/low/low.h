/* Declares one function that takes nothing and returns an int. */
int low();
