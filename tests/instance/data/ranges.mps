NAME          RANGES
ROWS
 N  COST
 L  LESS
 G  MORE
 E  EQPLUS
 E  EQMINUS
 E  EQUAL
COLUMNS
    X         COST         1.0   LESS         1.0
    X         MORE         1.0   EQPLUS       1.0
    X         EQMINUS      1.0   EQUAL        1.0
RHS
    RHS       LESS         10.0  MORE         2.0
    RHS       EQPLUS       5.0   EQMINUS      5.0
    RHS       EQUAL        5.0
RANGES
    RNG       LESS         3.0   MORE         3.0
    RNG       EQPLUS       4.0   EQMINUS      -4.0
ENDATA
