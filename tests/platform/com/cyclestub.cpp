// Stands in for libktestcyclea.so.1 while libktestcycleb.so is linked, before the real one exists.
extern "C" int ktestcyclea_answer()
{
    return 0;
}
