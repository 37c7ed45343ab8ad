#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the seed inputs of the fuzz targets to fuzz/seeds/<target>/: a few
# dozen hand-picked inputs each, the forms and keys a user really types plus
# the edges the code branches on. Deterministic, so the committed seeds are
# this script's output; rerun it after changing it.
set -euo pipefail
cd "$(dirname "$0")/../fuzz"
# Only the targets written here: the others' seeds (answers, batch, the tube
# file reader) are files kept as they are.
rm -rf seeds/{number_input,file_name,key_decoder,line_editor,terminal_render}_fuzz
n=0
# seed TARGET BYTES: BYTES with echo -e style escapes (\xHH, \r, \t).
seed() {
  mkdir -p "seeds/$1"
  n=$((n + 1))
  printf '%b' "$2" > "seeds/$1/$(printf '%03d' "$n")"
}
# repeat TEXT COUNT: TEXT COUNT times, on standard output.
repeat() {
  local out="" i
  for ((i = 0; i < $2; ++i)); do out+=$1; done
  printf '%s' "$out"
}

# take_number_item: the first byte (when below 8) is the starting position.
for s in 0 1 -1 4000 .125 -.0625 7.5 1E5 1e-5 1.5D-3 2.5d+10 +.5E+2 1E38 3.4028235E38 \
         3.5E38 1E39 1E-45 1E-46 123456789 12345678901234567890 0.000000000000000000001234 \
         1% 1! 1# 1.5% 40000% '&H1F' '&HFFFF' '&HFFFFF' '&O17' '&17' '&8' '-&H8000' \
         '1,2' '  42 ,' '1 2 3' '1.2.3' 'E5' '.' '-' '+' 'abc' '1E' '1E+' '1D-' ' '; do
  seed number_input_fuzz "$s"
done
seed number_input_fuzz '\x02ab12.5'
seed number_input_fuzz '\x04x,y,-7E2'
seed number_input_fuzz '\x01\t\n9'
seed number_input_fuzz "\\x00$(repeat 9 40)"

# complete_file_name: names as typed, with devices, paths and refused forms.
for s in X500 X500.TUB x500.tub A.B 'A B.TUB' TOOLONGNAME.TUB ABCDEFGH.TUB ABCDEFGHI X.TUBE \
         X. .X A..B . .. NUL nul.txt CON CON.TUB 'SCRN:' 'CONS:' 'KYBD:' 'LPT1:' 'LPT2:BIN' \
         'COM1:9600,N,8,1' 'PIPE:' '*.TUB' 'AB?.TUB' 'C:X.TUB' 'D:X.TUB' 'C:\\TUBES\\X.TUB' \
         '\\X.TUB' '..\\..\\X.TUB' 'SUB\\..\\X.TUB' 'A/B/C.TUB' 'DIR\\' 'X<Y' 'X|Y' 'X"Y' \
         'X+Y' 'X;Y' 'X[1]' ' X500' 'X500 ' 'C:' 'X:'; do
  seed file_name_fuzz "$s"
done
seed file_name_fuzz ''
seed file_name_fuzz '\x01\x7f\xe9.TUB'
seed file_name_fuzz "$(repeat 'ABCDEFGH\\' 15)X.TUB"
seed file_name_fuzz "$(repeat '..\\' 40)X.TUB"

# The key decoder: the first byte picks the size of the reads (1-16).
for s in 'a' 'AZ09 ~' '\r' '\n' '\r\n' '\t' '\x08' '\x7f' '\x1b' '\x1b\x1b' \
         '\x1b[A\x1b[B\x1b[C\x1b[D' '\x1b[H\x1b[F' '\x1bOH\x1bOF' '\x1b[1~\x1b[4~' \
         '\x1b[2~\x1b[3~' '\x1b[5~\x1b[6~' '\x1bOP\x1bOQ\x1bOR\x1bOS' '\x1b[15~\x1b[24~' \
         '\x1b[1;5C\x1b[1;5D' '\x1b[1;2A' '\x1b[1;3D' '\x1b[3;5~' '\x1b[1;2P' '\x1bb\x1bf' \
         '\x1b[24;80R' '\x1b[<0;1;1M' '\x1b[200~pasted\x1b[201~' '\x1b[99999999999~' \
         '\xc3\xa9\xe2\x94\x80' '\xff\xfe\xc3' '\x1b[' '\x1bO' '\x01\x02\x05\x0b\x19\x1a'; do
  seed key_decoder_fuzz "\\x00$s"
  seed key_decoder_fuzz "\\x03$s"
done
seed key_decoder_fuzz "\\x0f$(repeat '\x1b[' 60)"

# The line editor: the first byte picks the cursor (bits 2-7), read_fields
# (bit 0) and the key line (bit 1); the rest are the keys.
for s in 'hello\r' 'X500\r' '1,2\r' 'abc,5\r' '"q,uo",5\r' '1e40\r' '\r' 'abc' \
         'abc\x1b[D\x1b[Dx\r' 'abc\x1b[H\x1b[3~\r' 'abc\x7f\x7f\r' 'a\x1b[2~xy\r' \
         'one two\x1b[1;5D\x1b[1;5Dz\r' 'abc\x1b[F\x1b[H\x05\r' 'abc\x1b\r' 'a\tb\r' \
         'abc\x0b\r' 'x\x1bOP\x1b[15~\r' 'a\x1b[A\x1b[B\r' '\x1b[C\x1b[C\r'; do
  seed line_editor_fuzz "\\x00$s"
  seed line_editor_fuzz "\\x01$s"
done
seed line_editor_fuzz "\\x1c$(repeat A 300)\\r"
seed line_editor_fuzz "\\xe1$(repeat 'W ' 140)\\r"
seed line_editor_fuzz "\\x72$(repeat 1, 130)\\r"
seed line_editor_fuzz '\xff\x1b[1;5Cqwe\x7f\r'
seed line_editor_fuzz '\x0e.5\x1b[2~,7\r'

# The renderer: rows, columns, colour mode and cursor style, then the grids
# (80 x 25 cells of code and attribute); bytes past the first grid start the
# second.
full=$(repeat 'A\x1e' 2000)
seed terminal_render_fuzz '\x18\x50\x00\x00'
seed terminal_render_fuzz "\\x18\\x50\\x00\\x01$full"
seed terminal_render_fuzz "\\x18\\x50\\x01\\x02$full"
seed terminal_render_fuzz "\\x09\\x13\\x00\\x00$full"
seed terminal_render_fuzz "\\x18\\x50\\x01\\x00$full$(repeat 'B\x1f' 2000)"
seed terminal_render_fuzz "\\x18\\x50\\x00\\x01$(repeat '\x00\x07\xff\x70\xdb\x8f\xb3\x1e' 500)"
seed terminal_render_fuzz "\\x1d\\x59\\x00\\x02$(repeat 'x\x9c' 1000)$(repeat 'y\xc1' 1000)"
codes=""
for ((c = 0; c < 256; ++c)); do codes+=$(printf '\\x%02x\\x%02x' "$c" "$((c & 255))"); done
seed terminal_render_fuzz "\\x18\\x50\\x00\\x00$codes"
seed terminal_render_fuzz "\\x18\\x50\\x01\\x01$codes"
seed terminal_render_fuzz '\x00\x00\x01\x02\x41'
attrs=""
for ((a = 0; a < 256; ++a)); do attrs+=$(printf 'C\\x%02x' "$a"); done
seed terminal_render_fuzz "\\x18\\x50\\x00\\x00$attrs"
seed terminal_render_fuzz "\\x18\\x50\\x01\\x00$attrs$attrs"

for d in seeds/*/; do echo "$d: $(ls "$d" | wc -l) seeds"; done
