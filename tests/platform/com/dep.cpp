// The library that libktestneeds.so needs, beside it.
extern "C" int ktestdep_answer()
{
    return 41;
}
