# Writes airquality with the dates of its rows (airquality_dated.csv, as
# write.csv writes it), and what weekly subgroups of it give: per ISO week
# (from Monday, R's %G-W%V) its first day and the number of Ozone values
# (weeks.csv), and per month the Ozone values of the weeks whose first
# value lies in that month, with the number of those weeks whose Monday-to-
# Monday period reaches into another month (months.csv). Run from this
# folder with Rscript make_weeks.R; the tests need only its output.
dated <- data.frame(date = as.Date(sprintf("1973-%02d-%02d", airquality$Month, airquality$Day)),
                    Ozone = airquality$Ozone, Temp = airquality$Temp)
write.csv(dated, "airquality_dated.csv")

ozone <- dated[!is.na(dated$Ozone), ]
week <- strftime(ozone$date, "%G-W%V")
monday <- ozone$date - (as.integer(strftime(ozone$date, "%u")) - 1)
weeks <- aggregate(Ozone ~ week + monday, data = data.frame(week, monday, Ozone = ozone$Ozone),
                   FUN = length)
weeks <- weeks[order(weeks$monday), ]
first_day <- tapply(ozone$date, week, min)
weeks$first_value <- as.Date(first_day[weeks$week], origin = "1970-01-01")
write.csv(data.frame(week = weeks$week, monday = weeks$monday, first_value = weeks$first_value,
                     count = weeks$Ozone), "weeks.csv", row.names = FALSE)

month_of <- format(weeks$first_value, "%Y-%m")
straddles <- format(weeks$monday, "%Y-%m") != month_of |
  format(weeks$monday + 6, "%Y-%m") != month_of
months <- data.frame(month = sort(unique(month_of)))
months$count <- as.integer(tapply(weeks$Ozone, month_of, sum)[months$month])
months$straddling <- as.integer(tapply(straddles, month_of, sum)[months$month])
months$month_values <- as.integer(table(format(ozone$date, "%Y-%m"))[months$month])
write.csv(months, "months.csv", row.names = FALSE)
