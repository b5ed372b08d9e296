# cmake -DINPUT=FILE -DOUTPUT=FILE -P crlf.cmake: a copy of a text file with
# CRLF line ends, as Windows' own tools show text.
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
